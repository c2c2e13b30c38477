/*
 * Imports design files into a library. CollectDesignFiles turns the given paths into a list of
 * absolute paths with no duplicates, walking folders recursively for .asc and .gem files.
 * ImportPaths then passes each path to ImportFile in turn. ImportFile reads the bytes under a size
 * limit and hashes them. If the hash is already stored, it only adds the path to that design;
 * otherwise it reads, summarises and thumbnails the design and inserts it. A DesignError or
 * SolidError is recorded in the library with a path-prefixed message, so the run goes on to the
 * next file.
 */
#include "library_import.hpp"

#include "designs/design_error.hpp"
#include "sha256.hpp"
#include "solid/face_table.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace cutting::host::library {

namespace fs = std::filesystem;

namespace {

// The extension is lowercased through unsigned char so tolower never gets a negative value;
// "Star.GEM" gives ".gem".
std::string LowerExtension(const std::string& name) {
    std::string extension = fs::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// weakly_canonical resolves the parts that exist, so the same file reached two ways usually
// compares equal in the dedupe below. On error it falls back to the plain absolute path, so a
// missing path still yields a string to record.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) absolute = fs::absolute(path, error);
    return absolute.lexically_normal().string();
}

// The file's bytes; throws DesignError with a one-line message.
std::string ReadFileBytes(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A status error and a missing file both read as "no such file". Folders and devices are
    // refused before their size is read.
    if (error || !fs::exists(status)) throw designs::DesignError(fmt::format("{}: no such file", path));
    if (!fs::is_regular_file(status)) throw designs::DesignError(fmt::format("{}: not a regular file", path));
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) throw designs::DesignError(fmt::format("{}: cannot read: {}", path, error.message()));
    // The size is checked before the buffer is allocated, so a design's buffer never exceeds
    // kMaxDesignBytes.
    if (size > designs::kMaxDesignBytes) {
        throw designs::DesignError(
            fmt::format("{}: too large for a design ({} bytes; at most {})", path, size, designs::kMaxDesignBytes));
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw designs::DesignError(fmt::format("{}: cannot be opened for reading", path));
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The buffer is trimmed to the bytes actually read, in case the file shrank after its size was
    // taken.
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return bytes;
}

// A reader's message, starting with the file's name as every message does.
std::string WithPath(const std::string& path, const std::string& message) {
    // rfind at 0 is a prefix test, which keeps "a.asc: a.asc: bad" from doubling the name.
    if (message.rfind(path, 0) == 0) return message;
    return fmt::format("{}: {}", path, message);
}

}  // namespace

bool IsDesignFileName(const std::string& name) {
    const std::string extension = LowerExtension(name);
    return extension == ".asc" || extension == ".gem";
}

std::vector<std::string> CollectDesignFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& given : paths) {
        std::error_code error;
        // Anything that is not a folder is kept as named, including a path that does not exist,
        // because is_directory then returns false.
        if (!fs::is_directory(given, error)) {
            files.push_back(AbsolutePath(given));
            continue;
        }
        std::vector<std::string> found;
        // Unreadable subfolders are skipped. An iteration error ends this folder's walk quietly
        // and keeps the files found so far.
        fs::recursive_directory_iterator it(given, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code typeError;
            if (it->is_directory(typeError)) continue;
            if (IsDesignFileName(it->path().filename().string())) found.push_back(AbsolutePath(it->path().string()));
        }
        // Files are sorted within each folder so the import order repeats across runs; paths named
        // directly keep the order given.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    // A file named twice (or inside two folders named) is imported once.
    std::vector<std::string> unique;
    // Keeps each path's first occurrence in its place, so the order still follows the arguments.
    for (std::string& file : files) {
        if (std::find(unique.begin(), unique.end(), file) == unique.end()) unique.push_back(std::move(file));
    }
    return unique;
}

ImportOutcome ImportFile(Library& library, const std::string& path, std::string* message) {
    try {
        const std::string bytes = ReadFileBytes(path);
        // Identity is the content hash: the same bytes under another path only gain that path.
        const std::string sha = Sha256Hex(bytes);
        if (const auto known = library.FindBySha(sha)) {
            library.AddPath(*known, path);
            return ImportOutcome::Known;
        }
        const designs::OpenedDesign design = ReadDesignBytes(bytes, path);
        const DesignSummary summary = SummariseDesign(design);
        const std::string thumbnail = ThumbnailPng(design, kThumbnailSize);
        // Any extension but .gem, even on a file named directly, is stored as "asc".
        const std::string format = LowerExtension(path) == ".gem" ? "gem" : "asc";
        library.InsertDesign(sha, format, bytes, summary, thumbnail, path);
        return ImportOutcome::Added;
    } catch (const designs::DesignError& error) {
        const std::string text = WithPath(path, error.what());
        library.RecordFailure(path, text);
        if (message) *message = text;
        return ImportOutcome::Failed;
    } catch (const solid::SolidError& error) {
        const std::string text = WithPath(path, error.what());
        library.RecordFailure(path, text);
        if (message) *message = text;
        return ImportOutcome::Failed;
    }
}

ImportReport ImportPaths(Library& library, const std::vector<std::string>& paths, const RunControl& control) {
    const std::vector<std::string> files = CollectDesignFiles(paths);
    ImportReport report;
    report.files = files.size();
    // Progress is (0, n) before the loop and (i+1, n) after each file, so a stopped run's last
    // report counts the finished files.
    control.Report(0, files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The stop request is checked only between files, so a file in progress always completes
        // its own transaction.
        if (control.Stopped()) {
            report.stopped = true;
            break;
        }
        std::string message;
        switch (ImportFile(library, files[i], &message)) {
        case ImportOutcome::Added: ++report.added; break;
        case ImportOutcome::Known: ++report.known; break;
        case ImportOutcome::Failed:
            ++report.failed;
            report.failures.push_back({files[i], message});
            break;
        }
        control.Report(i + 1, files.size());
    }
    return report;
}

}  // namespace cutting::host::library
