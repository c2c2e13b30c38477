// Binary designs (.gem): our own files read back to the same planes bit for
// bit, byte layouts built here by hand from the format's facts read as
// they should, and hostile bytes are a one-line error.
#include "designs/design_error.hpp"
#include "designs/design_solid.hpp"
#include "designs/design_text.hpp"
#include "designs/gem_binary.hpp"
#include "designs/gemcad.hpp"
#include "fixture_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace cutting::host::designs;
using cutting::host::solid::Vec3;

// Compares the raw 64-bit patterns, so 0.0 and -0.0 count as different and two NaNs with the same
// payload count as equal; the round trips need this stricter test than ==.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Builds the planes of both designs with DesignPlanes and requires the same count. It then checks
// each normal component and distance by bits, naming the index of any plane that differs.
void ExpectSamePlanes(const Design& a, const Design& b) {
    const std::vector<Plane> pa = DesignPlanes(a);
    const std::vector<Plane> pb = DesignPlanes(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t i = 0; i < pa.size(); ++i) {
        EXPECT_TRUE(SameBits(pa[i].normal.x, pb[i].normal.x) && SameBits(pa[i].normal.y, pb[i].normal.y) &&
                    SameBits(pa[i].normal.z, pb[i].normal.z) && SameBits(pa[i].distance, pb[i].distance))
            << "plane " << i;
    }
}

// Runs text to binary to text on three fixtures. A footnote and a unit in millimetres are added
// first, so the binary writer has to carry those fields as well as the facets.
TEST(GemBinary, TextToBinaryToTextKeepsEveryPlaneAndTheSheet) {
    for (const char* name : {"tolkowsky.asc", "brilliant-42-43.asc", "asymmetric.asc"}) {
        SCOPED_TRACE(name);
        Design asc = ParseGemCad(designs_tests::FixtureText(name), name);
        asc.footnotes.push_back("Cut in 1952");
        asc.unitMm = 3.25;
        // The name given to ReadGem only appears in messages, so any name serves here.
        const Design gem = ReadGem(WriteGem(asc), "again.gem");
        ExpectSamePlanes(asc, gem);
        const Design ascAgain = ParseGemCad(WriteGemCad(gem), "again.asc");
        ExpectSamePlanes(asc, ascAgain);
        // The text written from the re-parsed design must equal the text written from the binary
        // one, so the second pass neither loses nor gains digits.
        EXPECT_EQ(WriteGemCad(ascAgain), WriteGemCad(gem));
        EXPECT_EQ(gem.gear, asc.gear);
        EXPECT_EQ(gem.symmetry, asc.symmetry);
        EXPECT_EQ(gem.mirror, asc.mirror);
        EXPECT_EQ(gem.refractiveIndex, asc.refractiveIndex);
        EXPECT_EQ(gem.titles, asc.titles);
        EXPECT_EQ(gem.footnotes, asc.footnotes);
        EXPECT_EQ(gem.unitMm, asc.unitMm);
        ASSERT_EQ(gem.facets.size(), asc.facets.size());
        for (std::size_t l = 0; l < asc.facets.size(); ++l) {
            EXPECT_EQ(gem.facets[l].name, asc.facets[l].name);
            EXPECT_EQ(gem.facets[l].instruction, asc.facets[l].instruction);
            // Short decimals come back as written.
            EXPECT_EQ(gem.facets[l].angleDeg, asc.facets[l].angleDeg);
            EXPECT_EQ(gem.facets[l].distance, asc.facets[l].distance);
        }
    }
}

TEST(GemBinary, ExactDigitsOfAnExportReadBack) {
    // Distances and fractional indices at 16 and 17 digits, as the export of
    // a plug-in's stone writes them.
    Design d;
    d.gear = 96;
    // Fields run angle, distance, indices, name, instruction, line. The -0.0 culet angle must keep
    // its sign, and 1.0000000000000002 is one step above 1.0, so any rounding in the writer would
    // change a plane.
    d.facets = {{-0.0, 0.6797424535157213, {96}, "P0", "", 0},
                {-40.69327136418627, 0.9991630493449916, {5.078278965099494, 43.0000000001, 90.91}, "P1", "", 0},
                {90, 1.0000000000000002, {0.6251533808644789, 24, 48, 72}, "G1", "", 0},
                {34.5, 0.97, {1, 13, 25.5, 37, 49, 61, 73, 85}, "C1", "", 0},
                {0, 0.3756398524708222, {96}, "T", "", 0}};
    // An empty file name is accepted here; only the bits of the resulting planes are compared, not
    // the facet fields.
    ExpectSamePlanes(d, ReadGem(WriteGem(d), ""));
}

// ---- Byte layouts built by hand from the format's facts -----------------

class GemBytes {
public:
    // Each writer appends the value's bytes in host order with no padding. The offsets in the
    // expected errors are therefore plain sums: 8 bytes per double and 4 per integer.
    void F64(double v) { Raw(v); }
    void I32(std::int32_t v) { Raw(v); }
    void U32(std::uint32_t v) { Raw(v); }
    // One length byte, then the bytes with no terminator, so an empty text takes a single byte.
    void Text(std::string_view text) {
        bytes += static_cast<char>(text.size());
        bytes += text;
    }
    // A facet of angle `a` (degrees), index `i` on `gear` and distance `d`,
    // with the vertices given (scaled by `vertexScale` off the plane).
    void Facet(double a, double i, int gear, double d, std::int32_t key, std::string_view text,
               const std::vector<Vec3>& vertices = {}) {
        // The normal comes from the tilt |a| and the azimuth 2π·i/gear, and a set sign bit on a
        // (including -0.0) points it down to the pavilion side. For a = 90, i = 24 and gear = 96,
        // the azimuth is π/2 and the normal is about (1, 0, 0).
        const double tilt = std::fabs(a) * std::numbers::pi / 180.0;
        const double z = 2.0 * std::numbers::pi * i / gear;
        const Vec3 n{std::sin(tilt) * std::sin(z), std::sin(tilt) * std::cos(z), std::signbit(a) ? -std::cos(tilt) : std::cos(tilt)};
        // Dividing the unit normal by the distance stores the plane as a p with p·x = 1, the form
        // the reader's errors name.
        F64(n.x / d);
        F64(n.y / d);
        F64(n.z / d);
        // After the plane come the key, the text (a tab in it splits name from instruction, as the
        // cases expect), a 1 before each vertex and a closing 0. With no vertices and an empty
        // text a facet takes 24 + 4 + 1 + 4 = 33 bytes; with the name "P" it takes 34.
        I32(key);
        Text(text);
        for (const Vec3& v : vertices) {
            I32(1);
            F64(v.x);
            F64(v.y);
            F64(v.z);
        }
        I32(0);
    }
    void Trailer(std::int32_t symmetry, std::int32_t mirror, std::int32_t gear, double index, double offset,
                 const std::vector<std::string>& texts) {
        // -99999.0 in the first coordinate's place ends the facet list. After one 34-byte facet,
        // the symmetry sits at byte 42, the mirror at 46, the gear at 50 and the index at 54, the
        // offsets the hostile cases expect.
        F64(-99999.0);
        I32(symmetry);
        I32(mirror);
        I32(gear);
        F64(index);
        // Written as it stands between the index and the offset; no test here checks its value.
        U32(0x7FFF);
        F64(offset);
        // Eight texts always follow, each empty one as a single zero byte. In these cases slot 0
        // comes back as the one title and slot 4 as the one footnote.
        for (std::size_t k = 0; k < 8; ++k) Text(k < texts.size() ? texts[k] : "");
    }
    // The layout built so far; callers read it or append to it directly.
    std::string bytes;

private:
    template <typename T>
    void Raw(T v) {
        // memcpy copies the value's object representation into the byte buffer without any cast
        // between pointer types.
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        bytes.append(b, sizeof v);
    }
};

// A cube cut at its top corners, on `gear`: culet, four girdle facets, four
// crown facets and a table; vertices, when asked, at `vertexScale` of the
// plane's point nearest the centre (the file's own vertices are not read).
GemBytes Octagon(int gear, std::int32_t symmetry, std::int32_t mirror, double offset, std::string_view crownName,
                 double vertexScale = 0.0) {
    GemBytes b;
    // Indices are laid out on |gear| teeth, but the azimuth divides by the signed gear, so with a
    // negative gear such as -80 the same index turns the other way.
    const int t = std::abs(gear);
    // Gives one vertex at vertexScale·d along the plane's direction, always on the upper side
    // because the tilt uses |a|. These vertices only add bytes to the layout.
    const auto at = [&](double a, double i, double d) {
        const double tilt = std::fabs(a) * std::numbers::pi / 180.0, z = 2.0 * std::numbers::pi * i / gear;
        const double s = vertexScale * d;
        return std::vector<Vec3>{{s * std::sin(tilt) * std::sin(z), s * std::sin(tilt) * std::cos(z), s * std::cos(tilt)}};
    };
    // The culet has angle -0.0, index t (a full turn) and distance 0.5. Its text "1\tcut first"
    // must read back as name "1" and instruction "cut first".
    b.Facet(-0.0, t, gear, 0.5, 1, "1\tcut first", vertexScale ? at(0, 0, 0.5) : std::vector<Vec3>{});
    // Four girdle facets at 90° share key 2 and must come back as one facet line with four
    // indices. On 96 teeth they sit at 24, 48, 72 and 96.
    for (int k = 0; k < 4; ++k) b.Facet(90, t / 4 * (k + 1), gear, 1.0, 2, "G", vertexScale ? at(90, t / 4 * (k + 1), 1) : std::vector<Vec3>{});
    // Four crown facets at 35° on key 3 sit halfway between the girdle indices: 12, 36, 60 and 84
    // on 96 teeth, and 10, 30, 50 and 70 on -80 teeth.
    for (int k = 0; k < 4; ++k) b.Facet(35, t / 8 + t / 4 * k, gear, 0.95, 3, crownName);
    b.Facet(0, t, gear, 0.4, 4, "T");
    // The index 1.544 and the two non-empty texts are what every case of HandBuiltLayoutsRead
    // expects back.
    b.Trailer(symmetry, mirror, gear, 1.544, offset, {"Octagon", "", "", "", "hand made", "", "", ""});
    return b;
}

TEST(GemBinary, HandBuiltLayoutsRead) {
    struct Case {
        const char* what;
        GemBytes bytes;
        int gear;
        bool mirror;
        double offset;
        std::string crownName;
        std::string crownInstruction;
    };
    // Windows-1252 bytes with a tab between name and instruction; the case expects them back as
    // the UTF-8 strings written beside it.
    const std::string cp1252 = "Caf\xE9\t\x93Meet\x94 the \x80 \x96 girdle";
    GemBytes preform = Octagon(96, 4, 1, 0.0, "C");
    // A second complete design follows a 7-byte text "preform". Its mirror 0 and crown name "pre"
    // must not show in what is read, which stays the outer design.
    preform.bytes += std::string("\x07preform", 8) + Octagon(96, 4, 0, 0.0, "pre").bytes;
    const std::vector<Case> cases = {
        {"mirror 0", Octagon(96, 4, 0, 0.0, "C"), 96, false, 0.0, "C", ""},
        {"mirror 1", Octagon(96, 4, 1, 0.0, "C"), 96, true, 0.0, "C", ""},
        {"reversed gear with an offset", Octagon(-80, 4, 1, 2.5, "C\tMeet A-girdle"), -80, true, 2.5, "C", "Meet A-girdle"},
        {"a preform", preform, 96, true, 0.0, "C", ""},
        {"vertices at 0.81", Octagon(96, 4, 1, 0.0, "C", 0.81), 96, true, 0.0, "C", ""},
        {"Windows-1252 names", Octagon(64, 4, 1, 0.0, cp1252), 64, true, 0.0, "Caf\u00E9",
         "\u201CMeet\u201D the \u20AC \u2013 girdle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The .gem name and the binary bytes agree, so the binary reader is taken.
        const Design d = ReadDesignBytes(c.bytes.bytes, "octagon.gem");
        EXPECT_EQ(d.gear, c.gear);
        EXPECT_EQ(d.symmetry, 4);
        EXPECT_EQ(d.mirror, c.mirror);
        EXPECT_EQ(d.gearOffset, c.offset);
        EXPECT_EQ(d.refractiveIndex, 1.544);
        EXPECT_EQ(d.titles, std::vector<std::string>{"Octagon"});
        EXPECT_EQ(d.footnotes, std::vector<std::string>{"hand made"});
        // Ten planes under four keys give four facet lines.
        ASSERT_EQ(d.facets.size(), 4u);
        const int t = std::abs(c.gear);
        const FacetLine& culet = d.facets[0];
        // Only the sign bit tells this culet (-0.0) from the table (+0.0) checked below.
        EXPECT_TRUE(culet.angleDeg == 0.0 && std::signbit(culet.angleDeg));
        EXPECT_NEAR(culet.distance, 0.5, 1e-15);
        EXPECT_EQ(culet.name, "1");
        EXPECT_EQ(culet.instruction, "cut first");
        const FacetLine& girdle = d.facets[1];
        EXPECT_NEAR(girdle.angleDeg, 90, 1e-12);
        ASSERT_EQ(girdle.indices.size(), 4u);
        // Integer division: t/4 is 24 on 96 teeth, 16 on 64 and 20 on -80.
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(girdle.indices[k], t / 4 * (k + 1), 1e-9);
        const FacetLine& crown = d.facets[2];
        EXPECT_NEAR(crown.angleDeg, 35, 1e-12);
        EXPECT_NEAR(crown.distance, 0.95, 1e-15);
        EXPECT_EQ(crown.name, c.crownName);
        EXPECT_EQ(crown.instruction, c.crownInstruction);
        ASSERT_EQ(crown.indices.size(), 4u);
        EXPECT_NEAR(crown.indices[0], t / 8, 1e-9);
        EXPECT_TRUE(d.facets[3].angleDeg == 0.0 && !std::signbit(d.facets[3].angleDeg));
        // The planes make the solid: a 2 x 2 x 0.9 block with its top edges cut.
        const DesignSolid built = BuildDesignSolid(d);
        // Culet, four girdle facets, four crown facets and the table make ten faces. There are no
        // notes, since no distance was negative.
        EXPECT_TRUE(built.solid.closed && built.solid.convex);
        EXPECT_EQ(built.solid.faces.size(), 10u);
        EXPECT_TRUE(built.notes.empty());
    }
}

// ---- Hostile bytes ----------------------------------------------------------

std::string ErrorOf(std::string_view bytes) {
    // Returns the DesignError message, or an empty string when the bytes read without error. Any
    // other exception passes through and fails the test.
    try {
        ReadGem(bytes, "hostile.gem");
    } catch (const DesignError& e) {
        return e.what();
    }
    return "";
}

TEST(GemBinary, HostileBytesAreAOneLineError) {
    const std::string good = Octagon(96, 4, 1, 0.0, "C").bytes;
    // One 34-byte facet (-41°, index 3, key 1, name "P") followed by whatever the tail writes, so
    // offsets after it start at 34.
    const auto facetThen = [](const std::function<void(GemBytes&)>& tail) {
        GemBytes b;
        b.Facet(-41, 3, 96, 1, 1, "P");
        tail(b);
        return b.bytes;
    };
    // A single facet with the given raw plane coordinates and a full trailer, so the plane is the
    // only fault, reported at byte 0.
    const auto planeOf = [](double x, double y, double z) {
        GemBytes b;
        b.F64(x);
        b.F64(y);
        b.F64(z);
        b.I32(1);
        b.Text("P");
        b.I32(0);
        b.Trailer(1, 0, 96, 1.54, 0, {});
        return b.bytes;
    };
    std::string nested = Octagon(96, 4, 1, 0.0, "C").bytes;
    // Six preforms, each appended after the design before it, nest deeper than the reader allows.
    for (int k = 0; k < 6; ++k) nested += std::string("\x07preform", 8) + Octagon(96, 4, 1, 0.0, "C").bytes;
    std::string tooMany;
    {
        GemBytes b;
        // kMaxFacets + 1 facets of 33 bytes each, so the first one over the limit starts at byte
        // kMaxFacets·33.
        for (std::size_t k = 0; k <= kMaxFacets; ++k) b.Facet(-41, 3, 96, 1, 1, "");
        b.Trailer(1, 0, 96, 1.54, 0, {});
        tooMany = b.bytes;
    }
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // Offsets worked out: 13 bytes end inside the second coordinate, which starts at byte 8. At
    // byte 28, after plane and key, 0xF0 claims 240 bytes with 1 left. Byte 30 is the vertex
    // marker after the name "P". With no facets, byte 8 is just past the -99999 marker.
    const std::vector<Case> cases = {
        {"empty", "", "hostile.gem: not a GemCad design: the file is empty"},
        {"no terminator", facetThen([](GemBytes&) {}), "hostile.gem: byte 34: the file ends before the end of the facet list (-99999)"},
        {"cut inside a plane", good.substr(0, 13), "hostile.gem: byte 8: the file ends inside a facet's plane"},
        {"a name past the end", good.substr(0, 28) + '\xF0' + "x",
         "hostile.gem: byte 28: a facet's name of 240 bytes runs past the end of the file (1 left)"},
        {"a huge vertex count", facetThen([](GemBytes& b) { b.bytes.resize(b.bytes.size() - 4); b.I32(0x7FFFFFFF); }),
         "hostile.gem: byte 30: expected 1 (a vertex follows) or 0 (the last vertex), found 2147483647"},
        {"vertices past the end", facetThen([](GemBytes& b) { b.bytes.resize(b.bytes.size() - 4); b.I32(1); b.F64(1); }),
         "hostile.gem: byte 34: the file ends inside a vertex"},
        {"a NaN plane", planeOf(std::nan(""), 0, 1), "hostile.gem: byte 0: expected a facet's plane p·x = 1 with a finite p not near 0, found (nan, 0, 1)"},
        {"an infinite plane", planeOf(0, HUGE_VAL, 1), "hostile.gem: byte 0: expected a facet's plane p·x = 1 with a finite p not near 0, found (0, inf, 1)"},
        {"a plane at infinity", planeOf(0, 0, 0), "hostile.gem: byte 0: expected a facet's plane p·x = 1 with a finite p not near 0, found (0, 0, 0)"},
        {"no facets", [] { GemBytes b; b.Trailer(1, 0, 96, 1.54, 0, {}); return b.bytes; }(),
         "hostile.gem: byte 8: no facets before the end of the facet list"},
        {"gear 0", facetThen([](GemBytes& b) { b.Trailer(1, 0, 0, 1.54, 0, {}); }),
         "hostile.gem: byte 50: expected the gear's number of teeth, found 0"},
        {"a huge gear", facetThen([](GemBytes& b) { b.Trailer(1, 0, 1 << 30, 1.54, 0, {}); }),
         "hostile.gem: byte 50: expected the gear's number of teeth from -1000 to 1000, found 1073741824"},
        {"a huge symmetry", facetThen([](GemBytes& b) { b.Trailer(-5, 0, 96, 1.54, 0, {}); }),
         "hostile.gem: byte 42: expected the symmetry from 1 to 1000, found -5"},
        {"a NaN index", facetThen([](GemBytes& b) { b.Trailer(1, 0, 96, std::nan(""), 0, {}); }),
         "hostile.gem: byte 54: expected the refractive index (a number from 1 to 10), found nan"},
        {"a footnote past the end", good.substr(0, good.size() - 3) + "\x30",
         "hostile.gem: byte " + std::to_string(good.size() - 3) + ": a footnote of 48 bytes runs past the end of the file (0 left)"},
        {"preforms nested deep", nested, ""},
        {"too many facets", tooMany, "hostile.gem: byte " + std::to_string(kMaxFacets * 33) + ": more than 20000 facets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = ErrorOf(c.bytes);
        // An empty expectation marks the nesting case, which is checked only for its phrase.
        if (c.error.empty()) {
            EXPECT_NE(error.find("preforms nested more than 4 deep"), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
        // Every message, and the empty string, must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(GemBinary, EveryTruncationIsAnError) {
    // A vertex scale of 1.0 puts vertex records into the layout, so cuts inside them are tried
    // too.
    const std::string good = Octagon(96, 4, 1, 0.0, "C", 1.0).bytes;
    // Every proper prefix, from the empty file up, must throw; only the whole layout reads.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_NE(ErrorOf(good.substr(0, n)), "") << n;
    EXPECT_EQ(ErrorOf(good), "");
}

TEST(GemBinary, TheFormatIsToldByTheBytes) {
    const std::string text = designs_tests::FixtureText("tolkowsky.asc");
    const std::string binary = WriteGem(ParseGemCad(text, ""));
    EXPECT_EQ(DesignFormatOf(text), DesignFormat::Text);
    // A byte-order mark, CRLF endings and a lower-case "gemcad" still count as text.
    EXPECT_EQ(DesignFormatOf("\xEF\xBB\xBF\r\ngemcad 4.41\r\n"), DesignFormat::Text);
    EXPECT_EQ(DesignFormatOf(binary), DesignFormat::Binary);
    EXPECT_TRUE(IsDesignContent(text));
    EXPECT_TRUE(IsDesignContent(binary));
    // The header of another file kind followed by zeros is neither format.
    EXPECT_FALSE(IsDesignContent("\x7F" "ELF\x02\x01\x01" + std::string(200, '\0')));
    // With a .dat name the content decides, and both forms must give the same planes.
    ExpectSamePlanes(ReadDesignBytes(binary, "x.dat"), ReadDesignBytes(text, "x.dat"));
    // A file named .asc is text, and says so when it is not.
    EXPECT_THROW(
        {
            try {
                // A .asc name forces the text reader, which rejects binary bytes. The rethrow lets
                // EXPECT_THROW see the DesignError after its message is checked.
                ReadDesignBytes(binary, "x.asc");
            } catch (const DesignError& e) {
                EXPECT_NE(std::string(e.what()).find("not a GemCad text design"), std::string::npos);
                throw;
            }
        },
        DesignError);
}

}  // namespace
