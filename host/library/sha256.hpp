// SHA-256 (FIPS 180-4) of a byte string, as 64 lowercase hex digits: the key
// a library files a design's bytes under.
#pragma once

#include <string>
#include <string_view>

namespace cutting::host::library {

std::string Sha256Hex(std::string_view bytes);

}  // namespace cutting::host::library
