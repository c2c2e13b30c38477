// The design library: import with good, duplicate, unreadable and hostile
// files; an import stopped part-way and completed; find and sort; rank with
// its cache, on one thread or several; retarget a design for another
// material, stored once.
#include "designs/design_solid.hpp"
#include "designs/design_text.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "library/library_error.hpp"
#include "library/library_find.hpp"
#include "library/library_import.hpp"
#include "library/library_rank.hpp"
#include "library/library_retarget.hpp"
#include "library/rank_report_html.hpp"
#include "library/sha256.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace cutting::host::library;

namespace {

// A fresh folder per test, removed afterwards.
class LibraryTest : public ::testing::Test {
protected:
    // The folder is named after the test, so each test gets its own library and design files.
    // Removing it first clears anything left by an earlier run that ended before TearDown. Making
    // "nested" here lets WriteGoodDesigns copy into a subfolder without creating one.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / (std::string("cutting-library-") + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "designs" / "nested");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Only this folder is handed to ImportPaths. The library file below sits beside it in root_,
    // so the database itself is never among the files scanned.
    fs::path Designs() const { return root_ / "designs"; }
    fs::path LibraryFile() const { return root_ / "library.sqlite"; }

    // std::filesystem::copy_file fails if the target already exists, so each destination name may
    // be copied only once per test.
    static void Copy(const fs::path& from, const fs::path& to) { fs::copy_file(from, to); }
    // Binary mode writes "\r\n" line ends and embedded zero bytes exactly as given.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Three good designs, one twice under another name, in two folders.
    void WriteGoodDesigns() {
        Copy(fs::path(LIBRARY_FIXTURES) / "square-step.asc", Designs() / "square-step.asc");
        Copy(fs::path(LIBRARY_FIXTURES) / "long-block.asc", Designs() / "nested" / "long-block.asc");
        Copy(fs::path(DESIGN_FIXTURES) / "tolkowsky.asc", Designs() / "tolkowsky.asc");
        // The second copy differs in folder, name, letter case and extension case. The import must
        // still accept ".ASC" and recognise the copy by its content, which shows up as
        // report.known == 1.
        Copy(fs::path(DESIGN_FIXTURES) / "tolkowsky.asc", Designs() / "nested" / "TOLKOWSKY copy.ASC");
    }

    fs::path root_;
};

// A set, so comparing two libraries ignores the order Designs() returns them in.
std::set<std::string> Titles(Library& library) {
    std::set<std::string> titles;
    for (const DesignEntry& entry : library.Designs()) titles.insert(entry.summary.title);
    return titles;
}

// Expected digests of the empty string, of "abc", of a 56-byte string and of a million bytes.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Two blocks of padding: 56 bytes leave no room for the length in the first.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes is 15 625 blocks of 64, so the hash state is carried through many
    // compressions.
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(LibraryTest, ImportKeepsGoodFilesOnceAndRecordsTheBadOnes) {
    WriteGoodDesigns();
    Write(Designs() / "empty.asc", "");
    Write(Designs() / "not-a-design.asc", "hello, this is not GemCad\n");
    Write(Designs() / "nested" / "bad-line.asc", "GemCad 5.0\ng 96 0.0\ny 1 n\nI 1.54\na -45 zero 96 n P1\n");
    // Hostile: binary junk, no facets bounding a solid, a title with markup.
    Write(Designs() / "binary.gem", std::string("\0\xff\xfe\x01junk", 8));
    // CRLF line ends and a single facet, which gives the importer no solid to build.
    Write(Designs() / "open.asc", "GemCad 5.0\r\ng 96 0.0\r\ny 1 n\r\nI 1.54\r\na 0 0.5 96 n T\r\n");
    Write(Designs() / "readme.txt", "not a design file name: not looked at");
    fs::create_directories(Designs() / "folder.asc");  // a folder named like a design

    Library library(LibraryFile());
    const ImportReport report = ImportPaths(library, {Designs().string()});
    // Trace of the counts: 4 good files are seen, of which 3 are added and 1 is known as the
    // duplicate, plus 5 failures, making 9.
    EXPECT_EQ(report.files, 9u);
    EXPECT_EQ(report.added, 3u);
    EXPECT_EQ(report.known, 1u);
    EXPECT_EQ(report.failed, 5u);
    EXPECT_FALSE(report.stopped);

    EXPECT_EQ(library.Designs().size(), 3u);
    const auto failures = library.Failures();
    ASSERT_EQ(failures.size(), 5u);
    for (const FailedFile& failure : failures) {
        // rfind(path, 0) == 0 is a prefix test: every message starts with its file's path and
        // carries more than just a two-character separator after it.
        EXPECT_EQ(failure.message.rfind(failure.path, 0), 0u) << failure.message;
        EXPECT_GT(failure.message.size(), failure.path.size() + 2) << failure.message;
    }
    const auto bad = std::find_if(failures.begin(), failures.end(),
                                  [](const FailedFile& f) { return f.path.ends_with("bad-line.asc"); });
    ASSERT_NE(bad, failures.end());
    EXPECT_NE(bad->message.find(":5:"), std::string::npos) << bad->message;

    // The duplicate is one design with both paths; its bytes are the file's.
    const auto designs = library.Designs();
    // Only the Tolkowsky design was seen under two paths, so it is the entry with two.
    const auto tolkowsky = std::find_if(designs.begin(), designs.end(),
                                        [](const DesignEntry& e) { return e.paths.size() == 2; });
    ASSERT_NE(tolkowsky, designs.end());
    std::ifstream original(fs::path(DESIGN_FIXTURES) / "tolkowsky.asc", std::ios::binary);
    std::ostringstream read;
    read << original.rdbuf();
    const std::string bytes = read.str();
    EXPECT_EQ(library.Bytes(tolkowsky->id), bytes);
    EXPECT_EQ(tolkowsky->sha256, Sha256Hex(bytes));
    // A PNG starts with one non-ASCII byte followed by "PNG", so bytes 1 to 3 identify the
    // thumbnail's format.
    EXPECT_EQ(library.Thumbnail(tolkowsky->id).substr(1, 3), "PNG");

    // Importing again changes nothing.
    const ImportReport again = ImportPaths(library, {Designs().string()});
    // On a second run all four good files, the duplicate included, are known. The count of
    // failures stays at 5, so files that failed before are not recorded twice.
    EXPECT_EQ(again.added, 0u);
    EXPECT_EQ(again.known, 4u);
    EXPECT_EQ(library.Designs().size(), 3u);
    EXPECT_EQ(library.Failures().size(), 5u);
}

TEST_F(LibraryTest, RecordsWhatEachDesignIs) {
    WriteGoodDesigns();
    Library library(LibraryFile());
    ImportPaths(library, {Designs().string()});
    struct Expected {
        std::string title;
        std::string shape;
        double lengthToWidth;
        int symmetry;
        double index;
    };
    // The expected values describe the two fixture files written for these tests.
    for (const Expected& expected : {Expected{"Square step for the library tests", "square", 1.0, 4, 1.544},
                                     Expected{"Long block for the library tests", "rectangle", 1.5, 2, 1.76}}) {
        SCOPED_TRACE(expected.title);
        const auto designs = library.Designs();
        const auto entry = std::find_if(designs.begin(), designs.end(),
                                        [&](const DesignEntry& e) { return e.summary.title == expected.title; });
        ASSERT_NE(entry, designs.end());
        const DesignSummary& s = entry->summary;
        EXPECT_EQ(s.shape, expected.shape);
        // lengthToWidth is compared with a tolerance because it is computed, not read from the
        // file.
        EXPECT_NEAR(s.lengthToWidth, expected.lengthToWidth, 1e-9);
        EXPECT_EQ(s.symmetry, expected.symmetry);
        EXPECT_DOUBLE_EQ(s.refractiveIndex, expected.index);
        EXPECT_EQ(s.designers, std::vector<std::string>{"Written by hand for the cutting-host tests"});
        EXPECT_EQ(s.gear, 96);
        ASSERT_TRUE(s.tablePct.has_value());
        EXPECT_GT(s.volumePerWidthCubed, 0.0);
    }
}

TEST_F(LibraryTest, AnImportStoppedPartWayOpensAndCompletesOnTheNextRun) {
    WriteGoodDesigns();
    // A separate complete import into another library gives the number of designs a run that is
    // never interrupted adds.
    const ImportReport full = [&] {
        Library reference(root_ / "reference.sqlite");
        return ImportPaths(reference, {Designs().string()});
    }();
    {
        Library library(LibraryFile());
        std::atomic<bool> stop{false};
        RunControl control;
        control.stop = &stop;
        // progress receives the count of files done. Setting stop once that count reaches 2 makes
        // the run stop with exactly two good files handled, as the next checks show.
        control.progress = [&](std::size_t done, std::size_t) { stop = done >= 2; };
        const ImportReport first = ImportPaths(library, {Designs().string()}, control);
        EXPECT_TRUE(first.stopped);
        EXPECT_EQ(first.added + first.known, 2u);
    }
    {
        // A failure in the middle of a file's transaction leaves no trace of it.
        Library library(LibraryFile());
        RunControl control;
        // Throwing from the callback at the third file makes ImportPaths itself throw. The library
        // is then closed by leaving the scope, as a crash would leave it.
        control.progress = [](std::size_t done, std::size_t) {
            if (done == 3) throw std::runtime_error("simulated crash");
        };
        EXPECT_THROW(ImportPaths(library, {Designs().string()}, control), std::runtime_error);
    }
    // After one stopped run and one thrown run, a plain run must finish. Afterwards the reopened
    // library must have the same titles and number of designs as the uninterrupted reference, so
    // neither earlier run left a duplicate or a partial design.
    Library reopened(LibraryFile());
    const ImportReport rest = ImportPaths(reopened, {Designs().string()});
    EXPECT_FALSE(rest.stopped);
    Library reference(root_ / "reference.sqlite");
    EXPECT_EQ(Titles(reopened), Titles(reference));
    EXPECT_EQ(reopened.Designs().size(), full.added);
}

// A binary round brilliant cut for quartz, retargeted for diamond: brighter,
// its file stored beside the original in the original's format with the
// designer's names and a footnote, and a second run finds nothing new to do.
TEST_F(LibraryTest, RetargetsADesignOfFacetsAndStoresItsFileOnce) {
    // The text design is parsed, given the refractive index written below and saved in the binary
    // format. The library therefore holds a binary file to retarget.
    std::ifstream in(fs::path(DESIGN_FIXTURES) / "brilliant-42-43.asc", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    cutting::host::designs::Design quartz = cutting::host::designs::ParseGemCad(text.str(), "brilliant-42-43.asc");
    quartz.refractiveIndex = 1.5443;
    Write(Designs() / "quartz-brilliant.gem", cutting::host::designs::WriteGem(quartz));
    Library library(LibraryFile());
    ASSERT_EQ(ImportPaths(library, {Designs().string()}).added, 1u);

    RetargetSettings settings;
    settings.material = "diamond";
    settings.tilts = "10:10";
    settings.starts = 1;
    settings.evaluations = 24;
    settings.searchSize = 32;
    settings.confirmSize = 48;
    // The per-design work is passed in as a function, so RetargetLibrary only chooses designs and
    // stores results.
    const RetargetReport first = RetargetLibrary(library, settings, RetargetDesign);
    // On failure, the reason for the first skipped design is printed.
    EXPECT_EQ(first.optimised, 1u) << (first.skips.empty() ? "" : first.skips.front().second);
    const std::vector<Retarget> stored = library.Retargets("diamond");
    ASSERT_EQ(stored.size(), 1u);
    const Retarget& r = stored.front();
    // The retargeted design must score higher for diamond than the design did before.
    EXPECT_GT(r.after, r.before);
    EXPECT_EQ(r.fileFormat, "gem");
    // The stored file keeps the original's binary format, not merely the "gem" label.
    ASSERT_EQ(cutting::host::designs::DesignFormatOf(r.file), cutting::host::designs::DesignFormat::Binary);
    const cutting::host::designs::Design retargeted = cutting::host::designs::ReadGem(r.file, "retargeted.gem");
    // The written index is diamond's, near 2.417, in place of the quartz index set above.
    EXPECT_NEAR(retargeted.refractiveIndex, 2.417, 0.001);
    EXPECT_EQ(retargeted.titles, quartz.titles);
    ASSERT_EQ(retargeted.facets.size(), quartz.facets.size());
    // Facets keep their names and their order.
    for (std::size_t l = 0; l < quartz.facets.size(); ++l) EXPECT_EQ(retargeted.facets[l].name, quartz.facets[l].name);
    ASSERT_FALSE(retargeted.footnotes.empty());
    EXPECT_NE(retargeted.footnotes.back().find("re-angled"), std::string::npos) << retargeted.footnotes.back();
    // The retargeted facets still build a solid without any notes.
    EXPECT_TRUE(cutting::host::designs::BuildDesignSolid(retargeted).notes.empty());

    // A second run with the same material optimises nothing. The design counts as done, and its
    // stored file is byte for byte the first one.
    const RetargetReport again = RetargetLibrary(library, settings, RetargetDesign);
    EXPECT_EQ(again.optimised, 0u);
    EXPECT_EQ(again.done, 1u);
    EXPECT_EQ(library.Retargets("diamond").front().file, r.file);
}

// A library written before retargets kept their files opens, its results
// kept, their files empty.
TEST_F(LibraryTest, OpensALibraryWhoseRetargetsHaveNoFiles) {
    WriteGoodDesigns();
    {
        Library library(LibraryFile());
        ImportPaths(library, {Designs().string()});
        // The retargets table is replaced by one without file columns, a row is inserted, and
        // user_version is set to 1. Reopening must then bring the schema up to date.
        library.Db().Exec(
            "DROP TABLE retargets; CREATE TABLE retargets (design_id INTEGER NOT NULL REFERENCES designs(id) ON "
            "DELETE CASCADE, material TEXT NOT NULL, goal TEXT NOT NULL, before REAL NOT NULL, after REAL NOT NULL, "
            "result TEXT NOT NULL, PRIMARY KEY (design_id, material)); "
            "INSERT INTO retargets VALUES (1, 'quartz', 'iso', 40.5, 42.25, '{}'); PRAGMA user_version = 1");
    }
    Library library(LibraryFile());
    // The old row's figures survive the upgrade, and its file reads back empty.
    const std::vector<Retarget> kept = library.Retargets("quartz");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().after, 42.25);
    EXPECT_TRUE(kept.front().file.empty());
    Retarget r = kept.front();
    r.file = "GemCad 5.0\n";
    r.fileFormat = "asc";
    // Storing a file into the upgraded row must work, which shows the new columns exist.
    library.StoreRetarget(r);
    EXPECT_EQ(library.Retargets("quartz").front().file, r.file);
}

TEST_F(LibraryTest, RefusesAFileThatIsNotALibrary) {
    // The text begins like a design file and is not a database, so opening it as a library must
    // throw LibraryError.
    Write(LibraryFile(), "GemCad 5.0\nnot a database at all, but long enough to look at...........................");
    EXPECT_THROW(Library library(LibraryFile()), LibraryError);
}

TEST_F(LibraryTest, FindsFiltersAndSorts) {
    WriteGoodDesigns();
    // This adds a fourth design to the three unique good ones.
    Copy(fs::path(DESIGN_FIXTURES) / "asymmetric.asc", Designs() / "asymmetric.asc");
    Library library(LibraryFile());
    ImportPaths(library, {Designs().string()});

    const auto titlesOf = [](const std::vector<RankedDesign>& rows) {
        std::vector<std::string> titles;
        for (const auto& row : rows) titles.push_back(row.design.summary.title);
        return titles;
    };
    FindQuery byText;
    // The search ignores case: "LIBRARY TESTS" matches both titles containing "library tests". The
    // expected order is alphabetical by title.
    byText.text = "LIBRARY TESTS";
    EXPECT_EQ(titlesOf(FindDesigns(library, byText)),
              (std::vector<std::string>{"Long block for the library tests", "Square step for the library tests"}));

    FindQuery longOnes;
    // The range keeps length-to-width between 1.2 and 1.6, so the 1.5 block passes and the 1.0
    // square does not.
    longOnes.ranges = {ParseRange("lw=1.2:1.6")};
    EXPECT_EQ(titlesOf(FindDesigns(library, longOnes)), std::vector<std::string>{"Long block for the library tests"});

    FindQuery byIndex;
    byIndex.sort = "index";
    byIndex.descending = true;
    const auto sorted = FindDesigns(library, byIndex);
    // Four rows: the three unique good designs plus the asymmetric one.
    ASSERT_EQ(sorted.size(), 4u);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_GE(sorted[i - 1].design.summary.refractiveIndex, sorted[i].design.summary.refractiveIndex);
    }

    FindQuery squares;
    // "Square" matches the stored "square", and the asymmetric block is square in outline too.
    squares.shape = "Square";
    EXPECT_EQ(titlesOf(FindDesigns(library, squares)),
              (std::vector<std::string>{"Asymmetric block: one crown and one pavilion facet off every mirror line",
                                        "Square step for the library tests"}));

    FindQuery unknown;
    // An unknown sort key is refused. A range on a ranked figure such as iso is refused when the
    // query names no ranking, although ParseRange itself accepts "iso=40:" with its open upper
    // end.
    unknown.sort = "sparkle";
    EXPECT_THROW(FindDesigns(library, unknown), LibraryError);
    FindQuery figureWithoutRank;
    figureWithoutRank.ranges = {ParseRange("iso=40:")};
    EXPECT_THROW(FindDesigns(library, figureWithoutRank), LibraryError);
    // A range needs a colon, and numbers on both sides where given.
    EXPECT_THROW(ParseRange("lw=1.2"), LibraryError);
    EXPECT_THROW(ParseRange("lw=a:b"), LibraryError);
}

TEST_F(LibraryTest, RankCachesItsFiguresAndGivesTheSameOnAnyNumberOfThreads) {
    WriteGoodDesigns();
    Library library(LibraryFile());
    ImportPaths(library, {Designs().string()});
    RankSettings settings;
    settings.material = "quartz";
    settings.tilts = "-10:10:10";
    settings.size = 32;
    settings.fire = false;
    // The key identifies these settings in the figure cache. Any setting that changes gives
    // another key.
    const std::string key = SettingsKey(settings);

    const RankReport first = RankLibrary(library, settings, 1);
    EXPECT_EQ(first.designs, 3u);
    EXPECT_EQ(first.traced, 3u);
    EXPECT_EQ(first.failed, 0u);
    const auto serial = library.Figures(key);

    // The same settings on two threads find all three designs cached, so the thread count is not
    // part of the key.
    const RankReport second = RankLibrary(library, settings, 2);
    EXPECT_EQ(second.traced, 0u);
    EXPECT_EQ(second.cached, 3u);

    // A fresh library ranked on three threads must produce the same figure JSON, byte for byte, as
    // the run on one thread.
    Library other(root_ / "other.sqlite");
    ImportPaths(other, {Designs().string()});
    RankLibrary(other, settings, 3);
    const auto threaded = other.Figures(key);
    ASSERT_EQ(threaded.size(), serial.size());
    for (const auto& [id, figures] : serial) EXPECT_EQ(threaded.at(id).figuresJson, figures.figuresJson);

    // Each design's figures are those of its own bytes.
    const RankPlan plan = PlanRank(settings);
    for (const auto& [id, figures] : serial) {
        // Ranking a design's stored bytes directly must reproduce its cached figures. This shows
        // each cache row belongs to its own design.
        EXPECT_EQ(RankDesign(library.Bytes(id), "x", plan).figuresJson, figures.figuresJson);
    }
    // Ranked brightest first; the report escapes what it shows.
    const auto ranking = Ranking(library, key);
    for (std::size_t i = 1; i < ranking.size(); ++i) {
        // The ranking is sorted by iso, highest first.
        EXPECT_GE((*ranking[i - 1].figures)["iso"].get<double>(), (*ranking[i].figures)["iso"].get<double>());
    }
    const std::string html = RankReportHtml(library, ranking, settings);
    // Thumbnails are embedded in the report as base64 PNG data URIs.
    EXPECT_NE(html.find("data:image/png;base64,"), std::string::npos);
    EXPECT_EQ(html.find("<script>alert"), std::string::npos);

    // Other settings are another cache entry.
    settings.size = 40;
    // Changing size gives a new key, so all three designs are traced again.
    EXPECT_EQ(RankLibrary(library, settings, 2).traced, 3u);
}

TEST(RankSettingsTest, KeysReadBackAndBadValuesAreRefused) {
    RankSettings settings;
    settings.material = "sapphire";
    settings.tilts = "-30:30:15";
    settings.size = 64;
    const std::string key = SettingsKey(settings);
    // A key parsed back into settings must yield the same key.
    EXPECT_EQ(SettingsKey(SettingsFromKey(key)), key);
    // The fields are given in the order material, tilts, size, fire. The cases refused are an
    // unknown material, a tilt range of two parts, a range running downwards, and a size of 8.
    for (const RankSettings& bad : {RankSettings{"unobtainium", "", 256, true}, RankSettings{"diamond", "1:2", 256, true},
                                    RankSettings{"diamond", "10:-10:5", 256, true},
                                    RankSettings{"diamond", "", 8, true}}) {
        EXPECT_THROW(SettingsKey(bad), LibraryError) << bad.material << " " << bad.tilts << " " << bad.size;
    }
    // A size with trailing text is refused rather than read as 12.
    EXPECT_THROW(SettingsFromKey("material=diamond;size=12x"), LibraryError);
}

}  // namespace
