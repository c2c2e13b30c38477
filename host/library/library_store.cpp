/*
 * Keeps a design library in one SQLite file through the Database, Statement and Transaction
 * wrappers. The constructor creates the folder, opens the file, checks user_version and creates or
 * upgrades the tables. Importing looks a hash up with FindBySha, then stores new content with
 * InsertDesign or files another path with AddPath; both clear the path's row in failures, which
 * RecordFailure fills. Readers rebuild DesignEntry values through EntryFromRow from the shared
 * kDesignColumns list. Figures and retargets are per-design caches overwritten by INSERT OR
 * REPLACE.
 */
#include "library_store.hpp"

#include "library_error.hpp"

#include <fmt/format.h>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace cutting::host::library {

namespace {

// Every CREATE uses IF NOT EXISTS, so the script can run over a file that already has some tables,
// as the upgrade does. sha256 is UNIQUE, so one content is stored once. table_pct, crown_deg and
// pavilion_deg are the only nullable summary columns, read back with OptionalReal. The ON DELETE
// CASCADE clauses only act with foreign_keys switched on for the connection.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS designs (
  id INTEGER PRIMARY KEY,
  sha256 TEXT NOT NULL UNIQUE,
  format TEXT NOT NULL,
  bytes BLOB NOT NULL,
  title TEXT NOT NULL,
  designers TEXT NOT NULL,
  gear INTEGER NOT NULL,
  symmetry INTEGER NOT NULL,
  mirror INTEGER NOT NULL,
  refractive_index REAL NOT NULL,
  facets INTEGER NOT NULL,
  tiers INTEGER NOT NULL,
  shape TEXT NOT NULL,
  length_to_width REAL NOT NULL,
  depth_pct REAL NOT NULL,
  table_pct REAL,
  crown_deg REAL,
  pavilion_deg REAL,
  volume_per_w3 REAL NOT NULL,
  thumbnail BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS paths (
  path TEXT PRIMARY KEY,
  design_id INTEGER NOT NULL REFERENCES designs(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS failures (
  path TEXT PRIMARY KEY,
  message TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS figures (
  design_id INTEGER NOT NULL REFERENCES designs(id) ON DELETE CASCADE,
  settings TEXT NOT NULL,
  figures TEXT NOT NULL,
  error TEXT NOT NULL,
  PRIMARY KEY (design_id, settings)
);
CREATE TABLE IF NOT EXISTS retargets (
  design_id INTEGER NOT NULL REFERENCES designs(id) ON DELETE CASCADE,
  material TEXT NOT NULL,
  goal TEXT NOT NULL,
  before REAL NOT NULL,
  after REAL NOT NULL,
  result TEXT NOT NULL,
  file BLOB NOT NULL DEFAULT x'',
  file_format TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (design_id, material)
);
)sql";

// The order here fixes the indexes EntryFromRow reads, from id at 0 to volume_per_w3 at 17. bytes
// and thumbnail are left out, so listing designs loads no blobs; Bytes and Thumbnail fetch them
// one design at a time.
constexpr std::string_view kDesignColumns =
    "id, sha256, format, title, designers, gear, symmetry, mirror, refractive_index, facets, tiers, shape, "
    "length_to_width, depth_pct, table_pct, crown_deg, pavilion_deg, volume_per_w3";

// Stores a designer list as one text field, one name per line: {"A", "B"} becomes "A\nB", and an
// empty list becomes "".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

// Reverses JoinLines: getline drops each '\n', and an empty text gives an empty list, so a design
// with no designers reads back as it was stored.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The caller fills paths, since they are not in this row. Integers are narrowed to int, and mirror
// is true for any non-zero value.
DesignEntry EntryFromRow(const Statement& row) {
    DesignEntry entry;
    entry.id = row.Int(0);
    entry.sha256 = row.Text(1);
    entry.format = row.Text(2);
    DesignSummary& s = entry.summary;
    s.title = row.Text(3);
    s.designers = SplitLines(row.Text(4));
    s.gear = static_cast<int>(row.Int(5));
    s.symmetry = static_cast<int>(row.Int(6));
    s.mirror = row.Int(7) != 0;
    s.refractiveIndex = row.Real(8);
    s.facets = static_cast<int>(row.Int(9));
    s.tiers = static_cast<int>(row.Int(10));
    s.shape = row.Text(11);
    s.lengthToWidth = row.Real(12);
    s.depthPct = row.Real(13);
    s.tablePct = row.OptionalReal(14);
    s.crownDeg = row.OptionalReal(15);
    s.pavilionDeg = row.OptionalReal(16);
    s.volumePerWidthCubed = row.Real(17);
    return entry;
}

// Tries LOCALAPPDATA (Windows only), then XDG_DATA_HOME, then HOME/.local/share, and last the
// working directory; a variable set to an empty string counts as unset.
std::filesystem::path HomeDataFolder() {
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) return local;
#endif
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return data;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share";
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path Library::DefaultPath() { return HomeDataFolder() / "cutting-host" / "library.sqlite"; }

// The folder is made first because SQLite's create flag makes the file but not its folders.
Library::Library(const std::filesystem::path& path) : path_(path) {
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            throw LibraryError(
                fmt::format("cannot create the library's folder '{}': {}", path.parent_path().string(), error.message()));
        }
    }
    // With create set, a missing file is made empty; its user_version is then 0, so the whole
    // schema is written below.
    db_ = std::make_unique<Database>(path.string(), true);
    int version = 0;
    // Opening does not read the file, so a file that is not SQLite first fails on this query; the
    // error is rethrown with a clearer message.
    try {
        Statement query = db_->Prepare("PRAGMA user_version");
        if (query.Step()) version = static_cast<int>(query.Int(0));
    } catch (const LibraryError&) {
        throw LibraryError(fmt::format("'{}' is not a design library (not an SQLite file)", path.string()));
    }
    // A newer file is refused before anything is written to it.
    if (version > kSchemaVersion) {
        throw LibraryError(fmt::format("'{}' is a library of a newer version ({}; this program reads {})",
                                       path.string(), version, kSchemaVersion));
    }
    // SQLite keeps foreign keys off for each connection unless told otherwise, and the cascading
    // deletes depend on this.
    db_->Exec("PRAGMA foreign_keys = ON");
    // The upgrade is one transaction, so a failure leaves the old tables and version. A version 1
    // file has retargets without the file columns, which CREATE TABLE IF NOT EXISTS would not add;
    // hence the ALTERs before the schema. A new file (version 0) gets every table from the schema.
    if (version < kSchemaVersion) {
        Transaction create(*db_);
        if (version == 1) {
            db_->Exec("ALTER TABLE retargets ADD COLUMN file BLOB NOT NULL DEFAULT x''");
            db_->Exec("ALTER TABLE retargets ADD COLUMN file_format TEXT NOT NULL DEFAULT ''");
        }
        db_->Exec(kSchema);
        // user_version changes only together with the tables, in the same commit.
        db_->Exec(fmt::format("PRAGMA user_version = {}", kSchemaVersion));
        create.Commit();
    }
}

// The UNIQUE sha256 column gives at most one row.
std::optional<std::int64_t> Library::FindBySha(const std::string& sha256) {
    Statement query = db_->Prepare("SELECT id FROM designs WHERE sha256 = ?1");
    query.Bind(1, sha256);
    if (query.Step()) return query.Int(0);
    return std::nullopt;
}

// The design row, its path and the removal of the path's old failure commit together or not at
// all. A sha256 already stored breaks the UNIQUE constraint, Step throws, and the transaction
// rolls back with nothing changed. Absent optional angles bind as NULL.
std::int64_t Library::InsertDesign(const std::string& sha256, const std::string& format, std::string_view bytes,
                                   const DesignSummary& s, std::string_view thumbnailPng, const std::string& path) {
    Transaction transaction(*db_);
    Statement insert = db_->Prepare(
        "INSERT INTO designs (sha256, format, bytes, title, designers, gear, symmetry, mirror, refractive_index, "
        "facets, tiers, shape, length_to_width, depth_pct, table_pct, crown_deg, pavilion_deg, volume_per_w3, "
        "thumbnail) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)");
    insert.Bind(1, sha256).Bind(2, format).BindBlob(3, bytes).Bind(4, s.title).Bind(5, JoinLines(s.designers));
    insert.Bind(6, std::int64_t{s.gear}).Bind(7, std::int64_t{s.symmetry}).Bind(8, std::int64_t{s.mirror ? 1 : 0});
    insert.Bind(9, s.refractiveIndex).Bind(10, std::int64_t{s.facets}).Bind(11, std::int64_t{s.tiers});
    insert.Bind(12, s.shape).Bind(13, s.lengthToWidth).Bind(14, s.depthPct).Bind(15, s.tablePct);
    insert.Bind(16, s.crownDeg).Bind(17, s.pavilionDeg).Bind(18, s.volumePerWidthCubed).BindBlob(19, thumbnailPng);
    insert.Step();
    // Read at once: the paths insert below sets a new last rowid on the same connection.
    const std::int64_t id = db_->LastInsertId();
    // REPLACE moves a path already filed under another design to this one.
    Statement addPath = db_->Prepare("INSERT OR REPLACE INTO paths (path, design_id) VALUES (?1, ?2)");
    addPath.Bind(1, path).Bind(2, id).Step();
    Statement forget = db_->Prepare("DELETE FROM failures WHERE path = ?1");
    forget.Bind(1, path).Step();
    transaction.Commit();
    return id;
}

// Returns false and leaves paths unchanged when the path already points at designId; otherwise it
// adds the path, or moves it from another design, and returns true. In both cases the path's
// failure is cleared.
bool Library::AddPath(std::int64_t designId, const std::string& path) {
    Transaction transaction(*db_);
    Statement known = db_->Prepare("SELECT design_id FROM paths WHERE path = ?1");
    known.Bind(1, path);
    const bool same = known.Step() && known.Int(0) == designId;
    if (!same) {
        Statement addPath = db_->Prepare("INSERT OR REPLACE INTO paths (path, design_id) VALUES (?1, ?2)");
        addPath.Bind(1, path).Bind(2, designId).Step();
    }
    Statement forget = db_->Prepare("DELETE FROM failures WHERE path = ?1");
    forget.Bind(1, path).Step();
    transaction.Commit();
    return !same;
}

// One message per path: a later failure replaces the earlier one.
void Library::RecordFailure(const std::string& path, const std::string& message) {
    Statement insert = db_->Prepare("INSERT OR REPLACE INTO failures (path, message) VALUES (?1, ?2)");
    insert.Bind(1, path).Bind(2, message).Step();
}

// Two queries instead of one per design: paths are first grouped by design id, then each design
// takes its list. operator[] gives an empty list to a design without paths, and moving the list
// out is harmless because each id comes once.
std::vector<DesignEntry> Library::Designs() {
    std::map<std::int64_t, std::vector<std::string>> paths;
    Statement pathQuery = db_->Prepare("SELECT design_id, path FROM paths ORDER BY path");
    while (pathQuery.Step()) paths[pathQuery.Int(0)].push_back(pathQuery.Text(1));
    std::vector<DesignEntry> entries;
    Statement query = db_->Prepare(fmt::format("SELECT {} FROM designs ORDER BY id", kDesignColumns));
    while (query.Step()) {
        entries.push_back(EntryFromRow(query));
        entries.back().paths = std::move(paths[entries.back().id]);
    }
    return entries;
}

std::optional<DesignEntry> Library::Design(std::int64_t id) {
    Statement query = db_->Prepare(fmt::format("SELECT {} FROM designs WHERE id = ?1", kDesignColumns));
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    DesignEntry entry = EntryFromRow(query);
    Statement pathQuery = db_->Prepare("SELECT path FROM paths WHERE design_id = ?1 ORDER BY path");
    pathQuery.Bind(1, id);
    while (pathQuery.Step()) entry.paths.push_back(pathQuery.Text(0));
    return entry;
}

std::vector<FailedFile> Library::Failures() {
    std::vector<FailedFile> failures;
    Statement query = db_->Prepare("SELECT path, message FROM failures ORDER BY path");
    while (query.Step()) failures.push_back({query.Text(0), query.Text(1)});
    return failures;
}

// An unknown id throws LibraryError, so an empty string always means a stored empty blob.
std::string Library::Bytes(std::int64_t id) {
    Statement query = db_->Prepare("SELECT bytes FROM designs WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) throw LibraryError(fmt::format("the library has no design {}", id));
    return query.Blob(0);
}

std::string Library::Thumbnail(std::int64_t id) {
    Statement query = db_->Prepare("SELECT thumbnail FROM designs WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) throw LibraryError(fmt::format("the library has no design {}", id));
    return query.Blob(0);
}

// settings must match the stored key byte for byte; designs with no row under it are absent from
// the map.
std::map<std::int64_t, CachedFigures> Library::Figures(const std::string& settings) {
    std::map<std::int64_t, CachedFigures> figures;
    Statement query = db_->Prepare("SELECT design_id, figures, error FROM figures WHERE settings = ?1");
    query.Bind(1, settings);
    while (query.Step()) figures[query.Int(0)] = {query.Text(1), query.Text(2)};
    return figures;
}

// Replaces any earlier figures for the same design and settings.
void Library::StoreFigures(std::int64_t designId, const std::string& settings, const CachedFigures& figures) {
    Statement insert = db_->Prepare(
        "INSERT OR REPLACE INTO figures (design_id, settings, figures, error) VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, designId).Bind(2, settings).Bind(3, figures.figuresJson).Bind(4, figures.error).Step();
}

// Keeps one retarget per design and material; storing again replaces the older one.
void Library::StoreRetarget(const Retarget& r) {
    Statement insert = db_->Prepare(
        "INSERT OR REPLACE INTO retargets (design_id, material, goal, before, after, result, file, file_format) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, r.designId).Bind(2, r.material).Bind(3, r.goal).Bind(4, r.before).Bind(5, r.after);
    insert.Bind(6, r.resultJson).BindBlob(7, r.file).Bind(8, r.fileFormat).Step();
}

// The braced initialiser follows Retarget's field order, which must match the order of the
// SELECT's columns.
std::vector<Retarget> Library::Retargets(const std::string& material) {
    std::vector<Retarget> retargets;
    Statement query = db_->Prepare(
        "SELECT design_id, material, goal, before, after, result, file, file_format FROM retargets WHERE material = ?1 "
        "ORDER BY design_id");
    query.Bind(1, material);
    while (query.Step()) {
        retargets.push_back(
            {query.Int(0), query.Text(1), query.Text(2), query.Real(3), query.Real(4), query.Text(5), query.Blob(6),
             query.Text(7)});
    }
    return retargets;
}

}  // namespace cutting::host::library
