#!/usr/bin/env bash
# Installs every Debian package the project needs (scripts/debian-packages.txt)
# that is not installed yet, on Debian 12. Safe to run again: when nothing is
# missing it changes nothing and needs no root rights.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
package_list="$here/debian-packages.txt"

is_installed() {
  [[ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" == "ii "* ]]
}

missing=()
while read -r package command _; do
  [[ -z "$package" || "$package" == \#* ]] && continue
  if [[ -n "${command:-}" ]] && command -v "$command" >/dev/null 2>&1; then
    continue
  fi
  is_installed "$package" || missing+=("$package")
done <"$package_list"

# The Khronos glTF validator that the export tests run, from npm into
# tools/gltf-validate (pinned by its package-lock.json).
install_gltf_validator() {
  local dir="$here/../tools/gltf-validate"
  [[ -d "$dir/node_modules/gltf-validator" ]] && return 0
  echo "setup: installing the glTF validator into tools/gltf-validate"
  (cd "$dir" && npm ci --no-audit --no-fund --silent)
}

# The page of cutting-host serve (three.js and the esbuild bundler) and its
# browser tests (Playwright, driving Debian's chromium), from npm (pinned by
# their package-lock.json files).
install_page_packages() {
  local dir
  for dir in "$here/../host/serve/page" "$here/../tests/browser"; do
    [[ -d "$dir/node_modules" ]] && continue
    echo "setup: installing the npm packages of ${dir#"$here/../"}"
    (cd "$dir" && npm ci --no-audit --no-fund --silent)
  done
}

# Debian source packages that the windows-x86 preset cross-builds for 32-bit
# Windows, where Debian has no mingw build: NLopt. Fetched with `apt-get
# source` from the archives the machine already uses, into
# third_party/sources/, the Debian patches applied. (The server's Boost
# headers are the same for every platform: the Windows build includes
# Debian's.)
sources_dir="$here/../third_party/sources"
source_packages=(nlopt)
have_source() {
  compgen -G "$sources_dir/$1-[0-9]*/debian/control" >/dev/null
}

# Adds a deb-src entry beside every deb entry of the machine's archives
# (deb822 .sources files, as a fresh Debian 12 has, or one-line .list files).
add_source_entries() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" && "$file" != */cutting-deb-src.sources ]] || continue
    sed -n '/^Types:.*\bdeb\b/,/^$/p' "$file" | sed 's/^Types:.*/Types: deb-src/'
    echo
  done >/tmp/cutting-deb-src.sources.$$
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$file"
  done >/tmp/cutting-deb-src.list.$$
  if [[ -s /tmp/cutting-deb-src.sources.$$ ]]; then
    "${as_root[@]}" cp /tmp/cutting-deb-src.sources.$$ /etc/apt/sources.list.d/cutting-deb-src.sources
    "${as_root[@]}" chmod 644 /etc/apt/sources.list.d/cutting-deb-src.sources
  fi
  if [[ -s /tmp/cutting-deb-src.list.$$ ]]; then
    "${as_root[@]}" cp /tmp/cutting-deb-src.list.$$ /etc/apt/sources.list.d/cutting-deb-src.list
    "${as_root[@]}" chmod 644 /etc/apt/sources.list.d/cutting-deb-src.list
  fi
  rm -f /tmp/cutting-deb-src.sources.$$ /tmp/cutting-deb-src.list.$$
}

fetch_debian_sources() {
  local package missing_sources=()
  for package in "${source_packages[@]}"; do
    have_source "$package" || missing_sources+=("$package")
  done
  [[ ${#missing_sources[@]} -eq 0 ]] && return 0
  if ! apt-cache showsrc "${missing_sources[0]}" 2>/dev/null | grep -q '^Package:'; then
    if [[ $(id -u) -ne 0 && ${#as_root[@]} -eq 0 ]]; then
      echo "setup: Debian source packages need a deb-src entry; run this script as root" >&2
      exit 1
    fi
    echo "setup: adding deb-src entries for the machine's Debian archives"
    add_source_entries
    "${as_root[@]}" apt-get update -q
  fi
  mkdir -p "$sources_dir"
  for package in "${missing_sources[@]}"; do
    echo "setup: fetching Debian's source package $package into third_party/sources"
    (cd "$sources_dir" && apt-get source -qq "$package" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2 || true)
    if ! have_source "$package"; then
      echo "setup: could not fetch the source package $package" >&2
      exit 1
    fi
  done
}

as_root=()
if [[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
fi

need_i386=false
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=true
fi

if [[ ${#missing[@]} -eq 0 && $need_i386 == false ]]; then
  echo "setup: all Debian packages present"
  install_gltf_validator
  install_page_packages
  fetch_debian_sources
  exit 0
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
fi

if [[ $need_i386 == true ]]; then
  echo "setup: adding the i386 architecture (for wine32)"
  "${as_root[@]}" dpkg --add-architecture i386
fi

if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
install_gltf_validator
install_page_packages
fetch_debian_sources
echo "setup: done"
