// library add PATH... | find | rank --material M | retarget --material M
// [--library FILE] [--json]: a library of designs in one SQLite file
// ($XDG_DATA_HOME/cutting-host/library.sqlite by default). Long runs draw a
// progress bar on a terminal; Ctrl+C stops after the design at hand and
// keeps everything done, and running the same command again completes it.
#include "commands.hpp"
#include "core/dynamic_library.hpp"
#include "core/errors.hpp"
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "library/library_error.hpp"
#include "library/library_find.hpp"
#include "library/library_import.hpp"
#include "library/library_rank.hpp"
#include "library/library_retarget.hpp"
#include "library/rank_report_html.hpp"
#include "terminal_progress.hpp"
#include "text_table.hpp"

#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace cutting::host::cli {

namespace {

namespace lib = cutting::host::library;

// Shared between the signal handler and the running import, rank or retarget: TerminalControl
// hands the library a pointer to it. It is atomic so the handler's store and the run's reads need
// no lock.
std::atomic<bool> gStop{false};

// Only stores the flag and does nothing else inside the handler; the run ends when the library
// code next reads gStop.
void AskToStop(int) { gStop = true; }

// Ctrl+C (and a polite kill) ask the run to stop between two designs.
class StopOnInterrupt {
public:
    // Clears the flag first, so a stop asked for during an earlier run in the same process does
    // not end this one at once. Then it installs AskToStop for both signals and keeps the handlers
    // it replaced.
    StopOnInterrupt() {
        gStop = false;
        previousInt_ = std::signal(SIGINT, AskToStop);
        previousTerm_ = std::signal(SIGTERM, AskToStop);
    }
    // Puts back the handlers saved by the constructor, so once the object's scope ends, Ctrl+C
    // acts as it did before the run.
    ~StopOnInterrupt() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    // Not copyable: each object must put back the handlers it replaced exactly once, and a copy
    // would restore them again from its own destructor.
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    using Handler = void (*)(int);
    Handler previousInt_;
    Handler previousTerm_;
};

// Builds the control passed to every local run. `stop` always points at gStop. `progress` is set
// only when stderr is a terminal; when output is piped, it is left unset and no bar is drawn.
lib::RunControl TerminalControl() {
    lib::RunControl control;
    control.stop = &gStop;
    if (StderrIsTerminal()) control.progress = [](std::size_t done, std::size_t total) { DrawProgressBar(done, total); };
    return control;
}

// Holds the value of --library. An unset path means Library::DefaultPath().
struct LibraryOption {
    std::optional<std::string> path;

    // Turns a failure to open or create the library file into an InputError, so it is reported
    // like any other bad input rather than as a library fault.
    std::unique_ptr<lib::Library> Open() const {
        try {
            return std::make_unique<lib::Library>(path ? std::filesystem::path(*path) : lib::Library::DefaultPath());
        } catch (const lib::LibraryError& error) {
            throw InputError(error.what());
        }
    }
};

// Leaves option.path empty when --library is not given, which Open reads as "use the default
// file".
void AddLibraryOption(CLI::App& command, LibraryOption& option) {
    command.add_option("--library", option.path,
                       "the library file (default $XDG_DATA_HOME/cutting-host/library.sqlite)");
}

// Formats a value with the given number of decimals, or prints "-" when there is none. For
// example, Fixed(34.5, 2) gives "34.50" and Fixed(nullopt, 2) gives "-".
std::string Fixed(const std::optional<double>& value, int decimals) {
    return value ? fmt::format("{:.{}f}", *value, decimals) : "-";
}

// A missing value becomes JSON null, so the key is still present in the object.
nlohmann::json OptionalJson(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// One flat object per design. table, crown and pavilion may be null. "figures" appears only for
// rows that carry traced figures, and "error" only when the row's trace failed, so readers must
// treat both keys as optional.
nlohmann::json DesignJson(const lib::RankedDesign& row) {
    const lib::DesignSummary& s = row.design.summary;
    nlohmann::json json = {{"id", row.design.id},
                           {"sha256", row.design.sha256},
                           {"format", row.design.format},
                           {"title", s.title},
                           {"designers", s.designers},
                           {"paths", row.design.paths},
                           {"gear", s.gear},
                           {"symmetry", s.symmetry},
                           {"mirror", s.mirror},
                           {"refractive_index", s.refractiveIndex},
                           {"facets", s.facets},
                           {"tiers", s.tiers},
                           {"shape", s.shape},
                           {"length_to_width", s.lengthToWidth},
                           {"total_depth_pct", s.depthPct},
                           {"table_pct", OptionalJson(s.tablePct)},
                           {"crown_angle_deg", OptionalJson(s.crownDeg)},
                           {"pavilion_angle_deg", OptionalJson(s.pavilionDeg)},
                           {"volume_per_width_cubed", s.volumePerWidthCubed}};
    if (row.figures) json["figures"] = *row.figures;
    if (!row.error.empty()) json["error"] = row.error;
    return json;
}

// Prints the design table, with five extra figure columns when `figures` is set. A row whose trace
// failed shows "failed" in every figure column instead of numbers.
void PrintDesigns(const std::vector<lib::RankedDesign>& rows, bool figures) {
    std::vector<std::string> headings = {"id", "title", "shape", "L/W", "facets", "index", "crown", "pavilion"};
    if (figures) headings.insert(headings.end(), {"ISO %", "COS %", "SC2 %", "leakage %", "fire %"});
    TextTable table(headings);
    for (const lib::RankedDesign& row : rows) {
        const lib::DesignSummary& s = row.design.summary;
        std::vector<std::string> cells = {std::to_string(row.design.id), s.title, s.shape,
                                          fmt::format("{:.3f}", s.lengthToWidth), std::to_string(s.facets),
                                          fmt::format("{:.3f}", s.refractiveIndex), Fixed(s.crownDeg, 2),
                                          Fixed(s.pavilionDeg, 2)};
        if (figures) {
            // These names are looked up through lib::FieldValue. A figure the row lacks comes back
            // empty and prints as "-".
            for (const char* name : {"iso", "cos", "sc2", "leakage", "fire"}) {
                cells.push_back(row.error.empty() ? Fixed(lib::FieldValue(row, name), 2) : "failed");
            }
        }
        table.AddRow(std::move(cells));
    }
    // Column indices to right-align: id, L/W, facets, index, crown and pavilion (0, 3 to 7). Title
    // and shape stay left. The figure columns are 8 to 12. These numbers must follow any change to
    // the headings above.
    std::vector<std::size_t> right = {0, 3, 4, 5, 6, 7};
    if (figures) right.insert(right.end(), {8, 9, 10, 11, 12});
    fmt::print("{}", table.Render(0, right));
}

// ---- add

struct AddOptions {
    // Which library file to import into.
    LibraryOption library;
    // Files and folders as given on the command line; the option is required, so this is never
    // empty.
    std::vector<std::string> paths;
    bool json = false;
};

// The library is opened before the interrupt handler is installed, so Ctrl+C while opening still
// ends the program the usual way. The handler stays in place until the function returns.
void RunAdd(const AddOptions& options) {
    auto library = options.library.Open();
    StopOnInterrupt interrupt;
    const lib::ImportReport report = lib::ImportPaths(*library, options.paths, TerminalControl());
    // The JSON form carries the counts and every failure as a path and message pair, all on
    // stdout.
    if (options.json) {
        nlohmann::json failures = nlohmann::json::array();
        for (const lib::FailedFile& failure : report.failures) {
            failures.push_back({{"path", failure.path}, {"message", failure.message}});
        }
        fmt::print("{}\n", nlohmann::json{{"library", library->Path().string()},
                                          {"files", report.files},
                                          {"added", report.added},
                                          {"known", report.known},
                                          {"failed", report.failed},
                                          {"stopped", report.stopped},
                                          {"failures", failures}}
                               .dump(2));
    } else {
        // In text mode, each failure goes to stderr and only the one-line summary goes to stdout.
        for (const lib::FailedFile& failure : report.failures) fmt::print(stderr, "cutting-host: {}\n", failure.message);
        fmt::print("{} design files: {} added, {} already in the library, {} could not be read ({})\n", report.files,
                   report.added, report.known, report.failed, library->Path().string());
    }
    // Checked after printing, so a stopped run still reports what it did before leaving with
    // kExitNegative.
    if (report.stopped) {
        fmt::print(stderr, "cutting-host: stopped; what was imported is kept: run the same command to complete it\n");
        throw Exit{kExitNegative};
    }
}

// ---- find

struct FindOptions {
    // Which library file to search.
    LibraryOption library;
    std::string text;
    std::string shape;
    // Raw FIELD=FROM:TO strings; they are parsed in RunFind, where a malformed one becomes an
    // InputError.
    std::vector<std::string> ranges;
    // A leading '-' in this value also means descending; RunFind strips it.
    std::string sort = "title";
    bool descending = false;
    // Material, tilts and size that name the cached rank whose figures may be filtered and sorted
    // on.
    lib::RankSettings rank;
    // Set by the command callback from whether --material was given, not from an option of its
    // own.
    bool ranked = false;
    // When set, RunFind lists the unreadable files and ignores every filter and sort option.
    bool failures = false;
    bool json = false;
};

// --failures short-circuits everything else. Otherwise the options become a FindQuery and the
// matching rows are printed as a table or JSON.
void RunFind(const FindOptions& options) {
    auto library = options.library.Open();
    if (options.failures) {
        const auto failures = library->Failures();
        if (options.json) {
            nlohmann::json json = nlohmann::json::array();
            for (const auto& f : failures) json.push_back({{"path", f.path}, {"message", f.message}});
            fmt::print("{}\n", json.dump(2));
        } else {
            for (const auto& f : failures) fmt::print("{}\n", f.message);
        }
        return;
    }
    lib::FindQuery query;
    query.text = options.text;
    query.shape = options.shape;
    std::string sort = options.sort;
    query.descending = options.descending;
    // A sort of "-iso" becomes sort "iso" with descending on. --descending cannot turn a '-' sort
    // back to ascending, since both only ever set the flag.
    if (!sort.empty() && sort[0] == '-') {
        query.descending = true;
        sort.erase(0, 1);
    }
    query.sort = sort;
    // Covers range parsing, the settings key and the query itself, so bad ranges, bad rank
    // settings or an unknown sort field all surface as an InputError.
    try {
        for (const std::string& range : options.ranges) query.ranges.push_back(lib::ParseRange(range));
        // Only a ranked find carries a figures key. Without --material, figure fields have no rank
        // to read from.
        if (options.ranked) query.figuresKey = lib::SettingsKey(options.rank);
        const auto found = lib::FindDesigns(*library, query);
        if (options.json) {
            nlohmann::json json = nlohmann::json::array();
            for (const auto& row : found) json.push_back(DesignJson(row));
            fmt::print("{}\n", json.dump(2));
        } else {
            PrintDesigns(found, options.ranked);
            // The second number is the size of the whole library, for example "12 of 340 designs".
            fmt::print("{} of {} designs\n", found.size(), library->Designs().size());
        }
    } catch (const lib::LibraryError& error) {
        throw InputError(error.what());
    }
}

// ---- rank

struct RankOptions {
    // Which library file to rank.
    LibraryOption library;
    // Material, tilts and size of the rank; together they give the key its figures are cached
    // under.
    lib::RankSettings rank;
    // 0 when --threads is not given. The 1 to 1024 check in AddLibraryCommand applies only to a
    // value actually given.
    unsigned threads = 0;
    // The scheduler address or "local". When set, the ranking runs through the Python module
    // instead of RankLibrary.
    std::optional<std::string> dask;
    // When set, an HTML report of the ranking is also written to this path.
    std::optional<std::string> html;
    bool json = false;
};

// The parent's environment, copied (without PYTHONPATH) into the child's.
extern "C" char** environ;

// Runs `python3 -m cutting COMMAND ...` (the Dask side of a library
// command, which writes its results into the same library file) and returns
// the JSON it prints; its own one-line error on stderr and its exit status
// otherwise.
nlohmann::json RunCuttingModule(std::vector<std::string> moduleArguments) {
    // The interpreter the module is installed for: Debian's, unless CUTTING_PYTHON names another.
    const char* python = std::getenv("CUTTING_PYTHON");
    // Picks the interpreter: a non-empty CUTTING_PYTHON first, then /usr/bin/python3 if it exists,
    // else "python3". posix_spawnp then searches PATH for that bare name.
    const std::string interpreter = python && *python                           ? python
                                    : std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3"
                                                                                  : "python3";
    std::vector<std::string> arguments = {interpreter, "-m", "cutting"};
    arguments.insert(arguments.end(), moduleArguments.begin(), moduleArguments.end());
    // A build tree's module, beside its programs, comes before an installed one.
    const std::filesystem::path built = ExecutableDirectory().parent_path() / "python";
    // Every entry except PYTHONPATH is passed on unchanged; PYTHONPATH is rebuilt below.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).rfind("PYTHONPATH=", 0) != 0) environment.emplace_back(*entry);
    }
    // The build tree's module path goes first. For example, a build tree at /b and
    // PYTHONPATH=/opt/p give "PYTHONPATH=/b/python:/opt/p". With neither, no PYTHONPATH is set at
    // all.
    std::string pythonPath;
    if (std::filesystem::exists(built / "cutting" / "__init__.py")) pythonPath = built.string();
    if (const char* given = std::getenv("PYTHONPATH"); given && *given) {
        pythonPath += (pythonPath.empty() ? "" : ":") + std::string(given);
    }
    if (!pythonPath.empty()) environment.push_back("PYTHONPATH=" + pythonPath);

    // argv and envp point into the strings of `arguments` and `environment`, which must stay
    // unchanged until the spawn below has returned.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw InputError("cannot start the Dask run: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the write end of the pipe and the read end is closed. stderr is
    // inherited, so the module's own error line reaches the user directly.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int started = posix_spawnp(&child, interpreter.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once. Otherwise the read loop would never see end of
    // file, because the pipe would still have a writer.
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        throw InputError(fmt::format("cannot start {} for the Dask run: {}", interpreter, std::strerror(started)));
    }
    std::string output;
    char buffer[4096];
    // Reads until end of file, that is, until the child has closed its stdout. EINTR is retried
    // because Ctrl+C handled by AskToStop can interrupt the read. On a terminal, Ctrl+C also
    // reaches the child, which shares the process group.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Waits for the child so it does not linger, retrying on EINTR for the same reason as the
    // reads.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has no exit status and is counted as kExitUsage.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kExitUsage;
    // Output that is not JSON ends the command with the child's own status. If the child claimed
    // success, kExitUsage is used instead, so unreadable output never exits 0. Valid JSON is
    // returned even when the status is non-zero.
    if (!nlohmann::json::accept(output)) throw Exit{code == kExitSuccess ? kExitUsage : code};
    return nlohmann::json::parse(output);
}

// Ranks on a Dask cluster through the Python module (`python3 -m cutting
// rank`). Returns its counts.
lib::RankReport RankOnDask(const lib::Library& library, const RankOptions& options) {
    // Tilts are passed as "--tilts=VALUE" in one argument, so a series starting with a minus sign,
    // such as -30:30:5, is not read as another option.
    const nlohmann::json counts = RunCuttingModule({"rank", "--library", library.Path().string(), "--material",
                                                    options.rank.material, "--tilts=" + options.rank.tilts, "--size",
                                                    std::to_string(options.rank.size), "--dask", *options.dask});
    lib::RankReport report;
    // A missing key, or a value of the wrong JSON type, throws from at() or from the conversion,
    // and either becomes one InputError.
    try {
        report.designs = counts.at("designs");
        report.traced = counts.at("traced");
        report.cached = counts.at("cached");
        report.failed = counts.at("failed");
        report.stopped = counts.at("stopped");
    } catch (const nlohmann::json::exception&) {
        throw InputError("the Dask run answered with counts that do not read");
    }
    return report;
}

// The settings are checked before any work starts. Both ways of running write into the library
// file. The figures printed are then read back from it under the settings key, so Dask and local
// runs report in the same way.
void RunRank(const RankOptions& options) {
    auto library = options.library.Open();
    lib::RankReport report;
    try {
        // Called only for its check: it throws on settings that cannot form a key. Its result is
        // discarded, and the later call outside this try cannot fail on the same settings.
        lib::SettingsKey(options.rank);
    } catch (const lib::LibraryError& error) {
        throw InputError(error.what());
    }
    if (options.dask) {
        // Each branch has its own handler scope, so the previous handlers are back before the
        // report and the HTML are written.
        StopOnInterrupt interrupt;  // the Python side stops the cluster's work and keeps what is done
        report = RankOnDask(*library, options);
    } else {
        StopOnInterrupt interrupt;
        report = lib::RankLibrary(*library, options.rank, options.threads, TerminalControl());
    }
    // Read after the run, so it also holds figures stored by earlier runs with the same settings.
    const auto ranking = lib::Ranking(*library, lib::SettingsKey(options.rank));
    if (options.html) {
        // A file that cannot be opened leaves the stream failed too, so the single check after the
        // write covers both opening and writing.
        std::ofstream out(*options.html, std::ios::binary);
        out << lib::RankReportHtml(*library, ranking, options.rank);
        if (!out) throw InputError(fmt::format("cannot write '{}'", *options.html));
    }
    if (options.json) {
        nlohmann::json designs = nlohmann::json::array();
        for (const auto& row : ranking) designs.push_back(DesignJson(row));
        fmt::print("{}\n", nlohmann::json{{"library", library->Path().string()},
                                          {"material", options.rank.material},
                                          {"tilts", options.rank.tilts},
                                          {"size", options.rank.size},
                                          {"traced", report.traced},
                                          {"cached", report.cached},
                                          {"failed", report.failed},
                                          {"stopped", report.stopped},
                                          {"designs", designs}}
                               .dump(2));
    } else {
        // The table always shows the figure columns. The counts line uses the run's report, while
        // the rows come from the stored ranking.
        PrintDesigns(ranking, true);
        fmt::print("{} designs in {}: {} traced, {} from the cache, {} could not be traced\n", report.designs,
                   options.rank.material, report.traced, report.cached, report.failed);
    }
    // As with add, a stopped run prints its output first and then exits with kExitNegative.
    if (report.stopped) {
        fmt::print(stderr, "cutting-host: stopped; the figures traced are kept: run the same command to complete it\n");
        throw Exit{kExitNegative};
    }
}

// ---- retarget

struct RetargetOptions {
    // Which library file to retarget.
    LibraryOption library;
    // Everything the optimiser needs. searchSize is not set by any option and is clamped in
    // RunRetarget.
    lib::RetargetSettings settings;
    // The scheduler address or "local". When set, the work runs through the Python module.
    std::optional<std::string> dask;
    std::string save;  // a folder for the retargeted design files
    // When set, the results are printed as JSON instead of a table.
    bool json = false;
};

// Retargets on a Dask cluster through the Python module (`python3 -m
// cutting retarget`). Returns its counts.
lib::RetargetReport RetargetOnDask(const lib::Library& library, const lib::RetargetSettings& settings,
                                   const std::string& dask) {
    // Passes every search setting explicitly, so the Python side optimises with the same values a
    // local run would use, after the clamping done in RunRetarget.
    const nlohmann::json counts = RunCuttingModule(
        {"retarget", "--library", library.Path().string(), "--material", settings.material, "--tilts=" + settings.tilts,
         "--starts", std::to_string(settings.starts), "--evaluations", std::to_string(settings.evaluations),
         "--search-size", std::to_string(settings.searchSize), "--confirm-size", std::to_string(settings.confirmSize),
         "--dask", dask});
    lib::RetargetReport report;
    try {
        // The module's "already_done" count lands in `done`. The skipped count is the length of
        // the "skipped" list, not a separate number.
        report.designs = counts.at("designs");
        report.optimised = counts.at("optimised");
        report.done = counts.at("already_done");
        for (const nlohmann::json& skip : counts.at("skipped"))
            report.skips.emplace_back(skip.at("title").get<std::string>(), skip.at("why").get<std::string>());
        report.skipped = report.skips.size();
        report.stopped = counts.at("stopped");
    } catch (const nlohmann::json::exception&) {
        throw InputError("the Dask run answered with counts that do not read");
    }
    return report;
}

// Where a retargeted design's file is saved: its original's name with the
// material, in the original's format ("SRB.asc" for diamond: "SRB-diamond.asc").
std::filesystem::path RetargetFileName(const std::filesystem::path& folder, const lib::DesignEntry& design,
                                       const lib::Retarget& r) {
    // Only the first stored path names the file. A design with no path becomes, for example,
    // "design-42-diamond.asc". An empty file format falls back to "asc".
    const std::string stem = design.paths.empty() ? "design-" + std::to_string(design.id)
                                                  : std::filesystem::path(design.paths.front()).stem().string();
    return folder / (stem + "-" + r.material + "." + (r.fileFormat.empty() ? "asc" : r.fileFormat));
}

// Writes each retargeted design that has its file into the folder; returns the paths written.
std::map<std::int64_t, std::string> SaveRetargets(lib::Library& library, const std::vector<lib::Retarget>& retargets,
                                                   const std::string& folder) {
    // Keyed by design id, so RunRetarget can tell which results were saved.
    std::map<std::int64_t, std::string> written;
    std::error_code error;
    // create_directories succeeds when the folder already exists. The error_code form is used so a
    // failure is reported as an InputError rather than thrown as a filesystem error.
    std::filesystem::create_directories(folder, error);
    if (error) throw InputError(fmt::format("cannot create the folder '{}': {}", folder, error.message()));
    for (const lib::Retarget& r : retargets) {
        const auto design = library.Design(r.designId);
        // A result whose design is no longer in the library, or that has no file content, is
        // skipped and left out of the map.
        if (!design || r.file.empty()) continue;
        const std::filesystem::path path = RetargetFileName(folder, *design, r);
        try {
            // The first write that fails ends the loop with an InputError. Files already written
            // stay on disk.
            exporter::WriteFileAtomically(path, r.file);
        } catch (const exporter::ExportError& e) {
            throw InputError(e.what());
        }
        written[r.designId] = path.string();
    }
    return written;
}

// Runs the optimiser, locally or on Dask, and then reads every stored result for the material.
// Results from earlier runs are therefore listed too, and can be saved as files.
void RunRetarget(const RetargetOptions& options) {
    auto library = options.library.Open();
    lib::RetargetReport report;
    lib::RetargetSettings settings = options.settings;
    // The search never traces larger images than the confirmation does. For example, --size 128
    // limits a larger default searchSize to 128.
    settings.searchSize = std::min(settings.searchSize, settings.confirmSize);
    try {
        // One handler scope covers both branches. It ends with the try block, before the results
        // are printed.
        StopOnInterrupt interrupt;  // on Dask, the Python side stops the cluster's work and keeps what is done
        if (options.dask) {
            // On Dask, the settings are checked here, before the module is started.
            lib::CheckRetargetSettings(settings);
            report = RetargetOnDask(*library, settings, *options.dask);
        } else {
            report = lib::RetargetLibrary(*library, settings, lib::RetargetDesign, TerminalControl());
        }
    } catch (const lib::LibraryError& error) {
        throw InputError(error.what());
    }
    // Reads by options.settings.material, which the copy in `settings` leaves unchanged.
    const auto retargets = library->Retargets(options.settings.material);
    const std::map<std::int64_t, std::string> saved =
        options.save.empty() ? std::map<std::int64_t, std::string>{} : SaveRetargets(*library, retargets, options.save);
    if (options.json) {
        nlohmann::json results = nlohmann::json::array();
        for (const lib::Retarget& r : retargets) {
            const auto design = library->Design(r.designId);
            // gain is after minus before. "saved" is null for results that were not written.
            // "result" is the stored result JSON, parsed again and embedded as an object.
            results.push_back({{"id", r.designId},
                               {"title", design ? design->summary.title : ""},
                               {"goal", r.goal},
                               {"before", r.before},
                               {"after", r.after},
                               {"gain", r.after - r.before},
                               {"format", r.fileFormat},
                               {"saved", saved.contains(r.designId) ? nlohmann::json(saved.at(r.designId)) : nullptr},
                               {"result", nlohmann::json::parse(r.resultJson)}});
        }
        nlohmann::json skips = nlohmann::json::array();
        for (const auto& [title, why] : report.skips) skips.push_back({{"title", title}, {"why", why}});
        fmt::print("{}\n", nlohmann::json{{"material", options.settings.material},
                                          {"designs", report.designs},
                                          {"optimised", report.optimised},
                                          {"already_done", report.done},
                                          {"skipped", skips},
                                          {"stopped", report.stopped},
                                          {"results", results}}
                               .dump(2));
    } else {
        // The "set" column comes from the "set" field of each stored result, and is empty when the
        // result has none.
        TextTable table({"id", "title", "goal", "before", "after", "gain", "set"});
        for (const lib::Retarget& r : retargets) {
            const auto design = library->Design(r.designId);
            const nlohmann::json result = nlohmann::json::parse(r.resultJson);
            table.AddRow({std::to_string(r.designId), design ? design->summary.title : "", r.goal,
                          fmt::format("{:.2f}", r.before), fmt::format("{:.2f}", r.after),
                          fmt::format("{:+.2f}", r.after - r.before), result.value("set", "")});
        }
        // Right-aligns id, before, after and gain (columns 0, 3, 4 and 5).
        fmt::print("{}", table.Render(0, {0, 3, 4, 5}));
        for (const auto& [title, why] : report.skips) fmt::print(stderr, "cutting-host: {}: skipped: {}\n", title, why);
        fmt::print("{} designs for {}: {} optimised now, {} before, {} skipped\n", report.designs,
                   options.settings.material, report.optimised, report.done, report.skipped);
        if (!options.save.empty()) fmt::print("Wrote {} design files into {}\n", saved.size(), options.save);
    }
    // Checked last, so the stored results and any saved files are reported before the command
    // exits with kExitNegative.
    if (report.stopped) {
        fmt::print(stderr, "cutting-host: stopped; the results are kept: run the same command to complete it\n");
        throw Exit{kExitNegative};
    }
}

// Shared rank options for `rank`. `find` declares its own, because there --material is optional
// and --tilts and --size need it.
void AddRankSettings(CLI::App& command, lib::RankSettings& settings, bool required) {
    CLI::Option* material = command.add_option("--material", settings.material,
                                                "gem material: diamond, sapphire, quartz, cubic-zirconia, ...");
    if (required) material->required();
    command.add_option("--tilts", settings.tilts,
                       "a tilt series FROM:TO:STEP in degrees about both axes, e.g. -30:30:5 (default: face-up only)");
    command.add_option("--size", settings.size, "image size in pixels, 16...4096 (default 256)");
}

}  // namespace

// The option structs are held in shared_ptrs captured by the callbacks. CLI11 writes into them
// while parsing, after this function has returned, and the callbacks read them then.
void AddLibraryCommand(CLI::App& app) {
    CLI::App* library = app.add_subcommand("library", "A library of designs in one SQLite file: add, find, rank, retarget");
    // One subcommand must be given; `library` alone is a usage error.
    library->require_subcommand(1);

    auto add = std::make_shared<AddOptions>();
    CLI::App* addCommand = library->add_subcommand(
        "add", "Import .asc and .gem files and folders (recursively); files are keyed by content");
    AddLibraryOption(*addCommand, add->library);
    addCommand->add_option("paths", add->paths, "design files and folders")->required();
    addCommand->add_flag("--json", add->json, "print JSON");
    addCommand->callback([add] { RunAdd(*add); });

    auto find = std::make_shared<FindOptions>();
    CLI::App* findCommand = library->add_subcommand("find", "Filter and sort the designs of the library");
    AddLibraryOption(*findCommand, find->library);
    findCommand->add_option("--text", find->text, "text in the titles or designer lines, any case");
    findCommand->add_option("--shape", find->shape,
                            "shape class: round, square, oval, rectangle, marquise, pear, triangle, other");
    findCommand->add_option("--range", find->ranges,
                            "FIELD=FROM:TO, either end open: lw, index, facets, tiers, gear, symmetry, depth, table, "
                            "crown, pavilion, vol-w3, or a figure (iso, cos, sc2, leakage, fire, ...) with --material");
    findCommand->add_option("--sort", find->sort, "a field or title; -FIELD (as --sort=-iso) for descending");
    findCommand->add_flag("--descending", find->descending, "sort from the largest");
    CLI::Option* material = findCommand->add_option("--material", find->rank.material,
                                                    "the material of a rank whose figures filter and sort");
    findCommand->add_option("--tilts", find->rank.tilts, "the tilts of that rank")->needs(material);
    findCommand->add_option("--size", find->rank.size, "the image size of that rank (default 256)")->needs(material);
    findCommand->add_flag("--failures", find->failures, "list the files that could not be read, with the reason");
    findCommand->add_flag("--json", find->json, "print JSON");
    // `material` is captured so that whether --material was given decides `ranked`; an empty
    // rank.material is not the test.
    findCommand->callback([find, material] {
        find->ranked = material->count() > 0;
        RunFind(*find);
    });

    auto rank = std::make_shared<RankOptions>();
    CLI::App* rankCommand = library->add_subcommand(
        "rank", "Light figures of every design for a material, cached; a table, JSON or an HTML report");
    AddLibraryOption(*rankCommand, rank->library);
    AddRankSettings(*rankCommand, rank->rank, true);
    // The range applies only to a given value. Without --threads, 0 is passed to RankLibrary.
    rankCommand->add_option("--threads", rank->threads, "designs traced at once (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
    rankCommand->add_option("--dask", rank->dask,
                            "rank on a Dask cluster: the scheduler's ADDRESS (tcp://host:8786), or local for a "
                            "LocalCluster of this machine's cores (needs the Python module and python3-distributed)");
    rankCommand->add_option("-o,--html", rank->html, "write an HTML report with thumbnails, sortable");
    rankCommand->add_flag("--json", rank->json, "print JSON");
    rankCommand->callback([rank] { RunRank(*rank); });

    auto retarget = std::make_shared<RetargetOptions>();
    CLI::App* retargetCommand = library->add_subcommand(
        "retarget", "Optimise every design for a material and keep the results beside the originals, with the gain");
    AddLibraryOption(*retargetCommand, retarget->library);
    retargetCommand->add_option("--material", retarget->settings.material, "gem material to optimise for")
        ->required();
    retargetCommand->add_option("--tilts", retarget->settings.tilts,
                                "the optimiser's tilts LIMIT:STEP in degrees (default 30:10)");
    retargetCommand->add_option("--starts", retarget->settings.starts, "starts of the search (default 2)");
    retargetCommand->add_option("--evaluations", retarget->settings.evaluations,
                                "evaluations per start (default: the optimiser's)");
    // --size sets only the confirmation size. RunRetarget derives the search size from it.
    retargetCommand->add_option("--size", retarget->settings.confirmSize,
                                "pixels of the traces that confirm the result (default 256)");
    retargetCommand->add_option("--dask", retarget->dask,
                                "retarget on a Dask cluster: the scheduler's ADDRESS, or local (as for rank)");
    retargetCommand->add_option("--save", retarget->save,
                                "write each retargeted design file into FOLDER, named after its original and the "
                                "material (SRB-diamond.asc; a .gem stays a .gem)");
    retargetCommand->add_flag("--json", retarget->json, "print JSON");
    retargetCommand->callback([retarget] { RunRetarget(*retarget); });
}

namespace {
// Evaluated during static initialisation, which hands AddLibraryCommand to RegisterCommand. The
// bool exists only to give that call a place to run.
const bool kRegistered = RegisterCommand(85, AddLibraryCommand);
}

}  // namespace cutting::host::cli
