// A library of designs in one SQLite file.
//
//   designs   one row per distinct file content (keyed by its SHA-256): the
//             original bytes, the summary and a face-up thumbnail
//   paths     every path a design was imported from
//   failures  files that did not read, by path, with the reader's message
//   figures   light figures per design and per rank settings (material,
//             tilts, size): the cache that makes a second rank instant
//   retargets a design optimised for a material, beside its original: the
//             gain and the retargeted design file
//
// The schema's version is SQLite's user_version; a file of a newer version
// is refused rather than changed.
#pragma once

#include "design_reading.hpp"
#include "sqlite_db.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::library {

inline constexpr int kSchemaVersion = 2;  // 2: a retarget keeps its design file

struct DesignEntry {
    std::int64_t id = 0;
    std::string sha256;
    std::string format;  // "asc", "gem"
    DesignSummary summary;
    std::vector<std::string> paths;
};

struct FailedFile {
    std::string path;
    std::string message;
};

// Figures of one design under one set of rank settings: the named figures,
// or the message of a trace that failed.
struct CachedFigures {
    std::string figuresJson;  // {"iso": ..., ...}; empty with an error
    std::string error;
};

struct Retarget {
    std::int64_t designId = 0;
    std::string material;
    std::string goal;          // the figure optimised
    double before = 0.0;
    double after = 0.0;
    std::string resultJson;    // what was changed, for the optimiser that made it
    std::string file;          // the retargeted design file, in the original's format; empty from older versions
    std::string fileFormat;    // "asc", "gem"
};

class Library {
public:
    // Opens the file, creating it and its folder when missing. Throws
    // LibraryError for a file that is not a library or of a newer schema.
    explicit Library(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }

    // $XDG_DATA_HOME/cutting-host/library.sqlite, $XDG_DATA_HOME defaulting
    // to ~/.local/share (on Windows %LOCALAPPDATA%).
    static std::filesystem::path DefaultPath();

    std::optional<std::int64_t> FindBySha(const std::string& sha256);
    // A design and the path it came from, in one transaction; the path's
    // failure, if any, is forgotten.
    std::int64_t InsertDesign(const std::string& sha256, const std::string& format, std::string_view bytes,
                              const DesignSummary& summary, std::string_view thumbnailPng, const std::string& path);
    // Returns whether the path was new for this design.
    bool AddPath(std::int64_t designId, const std::string& path);
    void RecordFailure(const std::string& path, const std::string& message);

    std::vector<DesignEntry> Designs();
    std::optional<DesignEntry> Design(std::int64_t id);
    std::vector<FailedFile> Failures();
    std::string Bytes(std::int64_t id);
    std::string Thumbnail(std::int64_t id);

    // Figures under `settings` (a canonical key), by design id.
    std::map<std::int64_t, CachedFigures> Figures(const std::string& settings);
    void StoreFigures(std::int64_t designId, const std::string& settings, const CachedFigures& figures);

    void StoreRetarget(const Retarget& retarget);
    std::vector<Retarget> Retargets(const std::string& material);

    Database& Db() { return *db_; }

private:
    std::filesystem::path path_;
    std::unique_ptr<Database> db_;
};

}  // namespace cutting::host::library
