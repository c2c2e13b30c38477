/*
 * Reads and writes the binary .gem layout. GemReader moves a cursor over borrowed bytes and takes
 * bounds-checked values in this order: facet records up to the -99999 sentinel, the header fields,
 * eight text slots, and an optional nested preform that is parsed and then thrown away.
 * ValuesOfPlane turns each record's plane p back into an angle, index and distance by searching
 * short decimals (ShortDecimalsNear) that rebuild p bit for bit, and Tiers joins runs of alike
 * records into facet lines. WriteGem runs the other way: DesignPlanes gives the planes and their
 * source lines, FacetVertices gives their vertex loops, and everything is appended in file order.
 */
#include "gem_binary.hpp"

#include "design_error.hpp"
#include "design_solid.hpp"
#include "facet_analysis.hpp"
#include "halfspace.hpp"
#include "windows1252.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace cutting::host::designs {

// Values move between the file and doubles or integers by memcpy of raw bytes, so the file's
// little-endian order only matches a little-endian machine; the build stops on any other.
static_assert(std::endian::native == std::endian::little, "the .gem reader and writer assume a little-endian machine");

namespace {

using solid::Vec3;

constexpr double kDegree = std::numbers::pi / 180.0;
// AppendText cuts text to this, as the length is stored in one byte.
constexpr std::size_t kMaxText = 255;  // a u8 length
// Four title slots are followed by four footnote slots, so 2 * kSlots strings are read and
// written.
constexpr std::size_t kSlots = 4;      // title lines; footnotes
constexpr std::size_t kVertexBytes = 3 * sizeof(double);

// Compares bit patterns, so 0.0 and -0.0 differ; the round trip from plane to values and back must
// match to the last bit, where == would be too loose.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Strips only spaces at both ends, not tabs.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// ---- From a plane back to an angle, an index and a distance -------------

// Values within rounding of `approx`: its roundings to 0, 1, ... decimals
// (`fixed`) or 1, 2, ... significant digits, shortest first, then `approx`
// and its neighbours a few units in the last place away.
std::vector<double> ShortDecimalsNear(double approx, bool fixed) {
    std::vector<double> out;
    // Keeps out free of bit-identical repeats, so a value reached at several precisions stays at
    // its first, shortest place; 34.5 found at 1, 2 and 3 decimals is listed once.
    const auto add = [&](double v) {
        if (std::none_of(out.begin(), out.end(), [&](double o) { return SameBits(o, v); })) out.push_back(v);
    };
    // In fixed mode `digits` counts decimals (0 to 17), otherwise significant digits (1 to 17); 17
    // significant digits give any double back, so the general sweep ends on approx itself.
    for (int digits = fixed ? 0 : 1; digits <= 17; ++digits) {
        char buffer[64];
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, approx,
                                             fixed ? std::chars_format::fixed : std::chars_format::general, digits);
        // to_chars fails only when the text does not fit 64 bytes, as with a fixed rendering of a
        // huge value; that precision is skipped, and approx is still added below.
        if (ec != std::errc()) continue;
        double value = 0.0;
        std::from_chars(buffer, end, value);
        // Only roundings within a relative 1e-9 stay: for approx 34.50000000001 at 0 decimals, 35
        // misses by 0.5 and is dropped; at 1 decimal, 34.5 misses by 1e-11, under 34.5e-9, and is
        // kept.
        if (std::fabs(value - approx) <= 1e-9 * std::max(1.0, std::fabs(approx))) add(value);
    }
    // approx itself and three ulps on each side close the list, for planes that no short decimal
    // rebuilds and for recovered values a few ulps off the one that does.
    add(approx);
    double up = approx, down = approx;
    for (int k = 0; k < 3; ++k) {
        up = std::nextafter(up, std::numeric_limits<double>::infinity());
        down = std::nextafter(down, -std::numeric_limits<double>::infinity());
        add(up);
        add(down);
    }
    return out;
}

struct TierValues {
    double angleDeg = 0.0;
    double index = 0.0;
    double distance = 0.0;
};

// Whether dividing the normal by the distance, as WriteGem does for each coordinate, gives exactly
// p.
bool GivesPlane(Vec3 normal, double distance, Vec3 p) {
    return SameBits(normal.x / distance, p.x) && SameBits(normal.y / distance, p.y) &&
           SameBits(normal.z / distance, p.z);
}

// The angle, index and distance of the plane p·x = 1: the shortest decimals
// whose plane, as DesignPlanes and the writer make it, is `p` to the last
// bit; the nearest values where none is.
TierValues ValuesOfPlane(Vec3 p, int gear) {
    const double length = Length(p);
    const Vec3 unit = (1.0 / length) * p;
    const double horizontal = std::hypot(unit.x, unit.y);
    // The tilt from the vertical in degrees; atan2 with |z| keeps it from 0 to 90 on either side.
    const double tilt = std::atan2(horizontal, std::fabs(unit.z)) / kDegree;
    // The sign comes from p.z's sign bit, so a pavilion plane gets a negative angle, and a culet p
    // = (0, 0, -c) gets tilt 0 as -0.
    const double angle = std::signbit(p.z) ? -std::min(tilt, 90.0) : std::min(tilt, 90.0);
    const double teeth = std::abs(gear);
    // The azimuth from +y towards +x, scaled to teeth; a negative gear flips the sign. For gear 96
    // and a normal along +x, atan2 gives 90 degrees and raw is 24.
    const double raw = std::atan2(unit.x, unit.y) / kDegree * static_cast<double>(gear) / 360.0;
    // fmod keeps raw's sign, so negatives are lifted one turn into (0, teeth]: raw -24 on 96 teeth
    // becomes 72, and raw 0 becomes 96, the last tooth.
    double wrapped = std::fmod(raw, teeth);
    if (wrapped <= 0.0) wrapped += teeth;
    const bool flat = horizontal < 1e-12;
    // A flat facet has no usable azimuth and tries the last tooth, 0 and the wrapped value. A
    // tilted one tries its wrapped index and that index one turn below and above, e.g. 72, -24 and
    // 168 on 96 teeth, so a design that wrote -24 gets -24 back.
    const std::vector<double> bases = flat ? std::vector<double>{teeth, 0.0, wrapped}
                                           : std::vector<double>{wrapped, wrapped - teeth, wrapped + teeth};
    const std::vector<double> angles = ShortDecimalsNear(angle, true);
    // The component of p with the largest magnitude; dividing by it for the distance estimate
    // avoids a component near zero, such as p.x of a table.
    const int largest = std::fabs(p.x) >= std::max(std::fabs(p.y), std::fabs(p.z)) ? 0
                        : std::fabs(p.y) >= std::fabs(p.z)                          ? 1
                                                                                    : 2;
    // The vertical part of the normal comes from the angle alone, the
    // horizontal direction from the index alone: each candidate is tried
    // against its part first, so that few pairs are built whole.
    std::vector<double> nearAngles;
    for (const double a : angles) {
        const double tiltA = std::fabs(a) * kDegree;
        // The vertical part of a normal at angle a is the cosine of its tilt, negative on the
        // pavilion; only angles within ±90 that match unit.z to 1e-12 go on.
        const double vertical = std::signbit(a) ? -std::cos(tiltA) : std::cos(tiltA);
        if (std::fabs(a) <= 90.0 && std::fabs(vertical - unit.z) <= 1e-12) nearAngles.push_back(a);
    }
    for (const double base : bases) {
        std::vector<double> indices;
        for (const double i : ShortDecimalsNear(base, true)) {
            const double azimuth = AzimuthOfIndex(i, gear) * kDegree;
            // For a flat facet `horizontal` is near zero, so every candidate index passes and the
            // first base, the last tooth, is the one found.
            if (std::fabs(horizontal * std::sin(azimuth) - unit.x) <= 1e-12 &&
                std::fabs(horizontal * std::cos(azimuth) - unit.y) <= 1e-12)
                indices.push_back(i);
        }
        for (const double a : nearAngles) {
            for (const double i : indices) {
                // The full normal is rebuilt with FacetNormal and must match all three parts
                // before a distance is sought.
                const Vec3 n = FacetNormal(a, AzimuthOfIndex(i, gear));
                if (std::fabs(n.x - unit.x) > 1e-12 || std::fabs(n.y - unit.y) > 1e-12 || std::fabs(n.z - unit.z) > 1e-12)
                    continue;
                // Since p = n / d, d is about n_k / p_k for the largest component k.
                const double estimate = largest == 0 ? n.x / p.x : largest == 1 ? n.y / p.y : n.z / p.z;
                // The loops run by shortest angle, then base order, then shortest index, then
                // shortest distance; the first candidate that GivesPlane confirms is returned.
                for (const double d : ShortDecimalsNear(estimate, false))
                    if (GivesPlane(n, d, p)) return {a, i, d};
            }
        }
    }
    // When no candidate rebuilt p exactly, the raw angle, the wrapped index (the last tooth for a
    // flat facet) and 1/|p| are kept.
    return {angle, flat ? teeth : wrapped, 1.0 / length};
}

// ---- Reading --------------------------------------------------------------

struct Record {
    Vec3 p;
    // Groups records into tiers; Tiers starts a new line when it changes.
    std::int32_t key = 0;
    // Raw Windows-1252 bytes, converted only when a facet line is made.
    std::string text;
};

// Holds views only, so the bytes and the source must outlive it; ReadGem builds one and reads at
// once.
class GemReader {
public:
    GemReader(std::string_view bytes, std::string_view source) : bytes_(bytes), source_(source) {}

    Design Read() {
        if (bytes_.empty()) FailWhole("not a GemCad design: the file is empty");
        Design design = ReadDesign(0);
        return design;
    }

private:
    [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
        if (source_.empty()) throw DesignError(fmt::format("byte {}: {}", at, what));
        throw DesignError(fmt::format("{}: byte {}: {}", source_, at, what));
    }

    [[noreturn]] void FailWhole(const std::string& what) const {
        if (source_.empty()) throw DesignError(what);
        throw DesignError(fmt::format("{}: {}", source_, what));
    }

    // pos_ never passes the end, because Need or Left checks every advance first.
    std::size_t Left() const { return bytes_.size() - pos_; }

    void Need(std::size_t n, const char* what) const {
        if (Left() < n) Fail(pos_, fmt::format("the file ends inside {}", what));
    }

    // Copies with memcpy, so no alignment is assumed, after Need has checked that enough bytes
    // remain.
    template <typename T>
    T Take(const char* what) {
        Need(sizeof(T), what);
        T value;
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    std::string_view TakeText(const char* what) {
        // The offset of the length byte, where a text that runs past the end is reported.
        const std::size_t at = pos_;
        const std::size_t length = Take<std::uint8_t>(what);
        if (Left() < length)
            Fail(at, fmt::format("{} of {} bytes runs past the end of the file ({} left)", what, length, Left()));
        const std::string_view text = bytes_.substr(pos_, length);
        pos_ += length;
        return text;
    }

    double TakeFinite(const char* what, double lo, double hi) {
        const std::size_t at = pos_;
        const double value = Take<double>(what);
        // !isfinite catches NaN before the comparisons, which a NaN would pass.
        if (!std::isfinite(value) || value < lo || value > hi)
            Fail(at, fmt::format("expected {} (a number from {:g} to {:g}), found {}", what, lo, hi, value));
        return value;
    }

    int TakeInteger(const char* what, int lo, int hi) {
        const std::size_t at = pos_;
        const std::int32_t value = Take<std::int32_t>(what);
        if (value < lo || value > hi) Fail(at, fmt::format("expected {} from {} to {}, found {}", what, lo, hi, value));
        return value;
    }

    // Vertex flags: 1 means three coordinates follow and 0 ends the list; the coordinates are
    // skipped, since the planes define the facet.
    void SkipVertices() {
        while (true) {
            const std::size_t at = pos_;
            const std::int32_t flag = Take<std::int32_t>("a facet's vertex list");
            if (flag == 0) return;
            if (flag != 1) Fail(at, fmt::format("expected 1 (a vertex follows) or 0 (the last vertex), found {}", flag));
            Need(kVertexBytes, "a vertex");
            pos_ += kVertexBytes;
        }
    }

    Design ReadDesign(int depth) {
        std::vector<Record> records;
        while (true) {
            const std::size_t at = pos_;
            // At least a px must remain, so a file cut between records fails with this message
            // rather than Take's.
            if (Left() < sizeof(double)) Fail(at, "the file ends before the end of the facet list (-99999)");
            const double px = Take<double>("a facet's plane");
            // An exact -99999 where a record's px would be ends the facet list.
            if (px == kGemEndOfFacets) break;
            Record record;
            // A braced list is evaluated left to right, so py and pz are taken in file order.
            record.p = {px, Take<double>("a facet's plane"), Take<double>("a facet's plane")};
            const double length = Length(record.p);
            // The length must be finite and at least (1 + 1e-6) / kMaxMagnitude, which keeps the
            // distance 1/|p| below kMaxMagnitude; the negated test also rejects NaN.
            if (!std::isfinite(length) || !(length >= (1.0 + 1e-6) / kMaxMagnitude))
                Fail(at, fmt::format("expected a facet's plane p·x = 1 with a finite p not near 0, found ({}, {}, {})",
                                     record.p.x, record.p.y, record.p.z));
            record.key = Take<std::int32_t>("a facet's tier");
            record.text = std::string(TakeText("a facet's name"));
            SkipVertices();
            // Checked before the push, so at most kMaxFacets records are kept.
            if (records.size() >= kMaxFacets) Fail(at, fmt::format("more than {} facets", kMaxFacets));
            records.push_back(std::move(record));
        }
        if (records.empty()) Fail(pos_, "no facets before the end of the facet list");

        Design design;
        // The binary layout holds no version of its own.
        design.version = "5.0";
        design.symmetry = TakeInteger("the symmetry", 1, kMaxGearTeeth);
        design.mirror = Take<std::int32_t>("the mirror flag") != 0;
        const std::size_t gearAt = pos_;
        design.gear = TakeInteger("the gear's number of teeth", -kMaxGearTeeth, kMaxGearTeeth);
        if (design.gear == 0) Fail(gearAt, "expected the gear's number of teeth, found 0");
        design.refractiveIndex = TakeFinite("the refractive index", 1.0, 10.0);
        // Read and ignored; WriteGem writes kGemUnexplainedWord here.
        Take<std::uint32_t>("the header");
        design.gearOffset = TakeFinite("the gear's offset", -kMaxMagnitude, kMaxMagnitude);
        // Slots 0 to 3 are titles and 4 to 7 footnotes; a slot that is empty after trimming is
        // skipped, so titles keep their order but not their positions.
        for (std::size_t slot = 0; slot < 2 * kSlots; ++slot) {
            const std::size_t at = pos_;
            const std::string text(Trim(Windows1252ToUtf8(TakeText(slot < kSlots ? "a title" : "a footnote"))));
            if (text.empty()) continue;
            if (slot < kSlots) design.titles.push_back(text);
            else ReadFootnote(text, at, design);
        }
        // The text "preform" with its length byte 7, as TakeText would store it.
        if (Left() >= 8 && bytes_.substr(pos_, 8) == std::string_view("\x07preform", 8)) {
            // The top level is depth 0, so at most kMaxPreformDepth designs nest.
            if (depth + 1 > kMaxPreformDepth) Fail(pos_, fmt::format("preforms nested more than {} deep", kMaxPreformDepth));
            pos_ += 8;
            // Any error in the preform still throws. Bytes after the slots, or after the preform,
            // are not examined.
            ReadDesign(depth + 1);  // the preform: checked, then dropped
        }
        // Tiers needs the gear, so it runs only after the header has been read.
        design.facets = Tiers(records, design.gear);
        return design;
    }

    void ReadFootnote(const std::string& text, std::size_t at, Design& design) {
        const std::string_view view = text;
        if (view.substr(0, kUnitFootnotePrefix.size()) != kUnitFootnotePrefix) {
            design.footnotes.push_back(text);
            return;
        }
        std::string_view rest = view.substr(kUnitFootnotePrefix.size());
        double unit = 0.0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), unit);
        // The number must follow the prefix directly and be followed by exactly " mm"; from_chars
        // accepts no leading '+' or blank. The unit must be finite, positive and at most
        // kMaxMagnitude.
        if (ec != std::errc() || std::string_view(end, static_cast<std::size_t>(rest.data() + rest.size() - end)) != " mm" ||
            !std::isfinite(unit) || !(unit > 0.0) || unit > kMaxMagnitude)
            Fail(at, fmt::format("expected '{}NUMBER mm'", kUnitFootnotePrefix));
        design.unitMm = unit;
    }

    // Records of one tier key, name and exact angle and distance, one after
    // another, make one facet line.
    static std::vector<FacetLine> Tiers(const std::vector<Record>& records, int gear) {
        std::vector<FacetLine> lines;
        std::int32_t lastKey = 0;
        std::string lastText;
        for (const Record& record : records) {
            const TierValues values = ValuesOfPlane(record.p, gear);
            // Angle and distance are compared bit for bit, so records whose recovered values
            // differ in the last bit start separate lines.
            const bool joins = !lines.empty() && record.key == lastKey && record.text == lastText &&
                               SameBits(lines.back().angleDeg, values.angleDeg) &&
                               SameBits(lines.back().distance, values.distance);
            if (!joins) {
                FacetLine line;
                line.angleDeg = values.angleDeg;
                line.distance = values.distance;
                // The name is the text before the first tab and the instruction the text after it,
                // each converted to UTF-8 and trimmed.
                const std::size_t tab = record.text.find('\t');
                line.name = std::string(Trim(Windows1252ToUtf8(record.text.substr(0, tab))));
                if (tab != std::string::npos)
                    line.instruction = std::string(Trim(Windows1252ToUtf8(record.text.substr(tab + 1))));
                lines.push_back(std::move(line));
            }
            // Each record adds its index to the current line, so a line's indices keep file order.
            lines.back().indices.push_back(values.index);
            lastKey = record.key;
            lastText = record.text;
        }
        return lines;
    }

    std::string_view bytes_;
    std::string_view source_;
    std::size_t pos_ = 0;
};

// ---- Writing --------------------------------------------------------------

template <typename T>
void Append(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Windows-1252 bytes with their u8 length, cut at 255.
void AppendText(std::string& out, std::string text) {
    // Windows-1252 uses one byte per character, so the cut at kMaxText never splits a character.
    if (text.size() > kMaxText) text.resize(kMaxText);
    Append<std::uint8_t>(out, static_cast<std::uint8_t>(text.size()));
    out += text;
}

void RequireFinite(double value, const char* what) {
    if (!std::isfinite(value)) throw DesignError(fmt::format("cannot write {}: it is not a finite number", what));
}

// At most `room` slots: the last one carries the rest, joined by "; ".
std::vector<std::string> Condensed(const std::vector<std::string>& texts, std::size_t room) {
    // Six texts in room 4 give a, b, c and "d; e; f"; empty texts past the room are dropped, and
    // room 0 keeps nothing.
    std::vector<std::string> slots;
    for (const std::string& text : texts) {
        if (slots.size() < room) slots.push_back(text);
        else if (!slots.empty() && !text.empty()) slots.back() += (slots.back().empty() ? "" : "; ") + text;
    }
    return slots;
}

// The vertex loop of every plane's face in the solid of `planes`; empty
// loops for planes that make no face, or all when there is no solid.
std::vector<std::vector<Vec3>> FacetVertices(const std::vector<Plane>& planes) {
    // Loops are indexed by plane; planeOfFace maps each face of the cut solid to its plane, so a
    // plane that makes no face keeps an empty loop.
    std::vector<std::vector<Vec3>> loops(planes.size());
    try {
        const Intersection cut = IntersectHalfspaces(planes);
        for (std::size_t f = 0; f < cut.solid.faces.size(); ++f) {
            auto& loop = loops[static_cast<std::size_t>(cut.planeOfFace[f])];
            for (const std::uint32_t v : cut.solid.faces[f].loop) loop.push_back(cut.solid.vertices[v]);
        }
    } catch (const DesignError&) {
        return std::vector<std::vector<Vec3>>(planes.size());
    }
    return loops;
}

}  // namespace

Design ReadGem(std::string_view bytes, std::string_view source) { return GemReader(bytes, source).Read(); }

std::string WriteGem(const Design& design) {
    RequireFinite(design.gearOffset, "the gear offset");
    RequireFinite(design.refractiveIndex, "the refractive index");
    // The same range the reader accepts.
    if (design.gear == 0 || std::abs(design.gear) > kMaxGearTeeth) throw DesignError("cannot write a gear of 0 teeth");
    std::vector<int> lineOf;
    // lineOf[i] is the index in design.facets of the line that plane i comes from.
    const std::vector<Plane> planes = DesignPlanes(design, &lineOf);
    for (const Plane& plane : planes) {
        // A non-finite component makes the sum non-finite, so one check covers all three.
        RequireFinite(plane.normal.x + plane.normal.y + plane.normal.z, "a facet's angle or index");
        RequireFinite(plane.distance, "a facet distance");
        // The plane is stored as normal / distance, so a distance of 0 or less cannot be written;
        // the negated test also rejects NaN.
        if (!(plane.distance > 0.0))
            throw DesignError(fmt::format("cannot write a facet at distance {} as .gem: its plane must lie off the centre",
                                          plane.distance));
    }
    const std::vector<std::vector<Vec3>> loops = FacetVertices(planes);

    std::string out;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Plane& plane = planes[i];
        const FacetLine& line = design.facets[static_cast<std::size_t>(lineOf[i])];
        // These are the divisions GivesPlane checks, so reading recovers the values that made this
        // plane.
        Append(out, plane.normal.x / plane.distance);
        Append(out, plane.normal.y / plane.distance);
        Append(out, plane.normal.z / plane.distance);
        // Keys start at 1 and all planes of one facet line share a key, so the reader can regroup
        // them.
        Append<std::int32_t>(out, lineOf[i] + 1);
        std::string text = Utf8ToWindows1252(line.name);
        if (!line.instruction.empty()) text += "\t" + Utf8ToWindows1252(line.instruction);
        AppendText(out, std::move(text));
        for (const Vec3& v : loops[i]) {
            Append<std::int32_t>(out, 1);
            Append(out, v.x);
            Append(out, v.y);
            Append(out, v.z);
        }
        Append<std::int32_t>(out, 0);
    }
    Append(out, kGemEndOfFacets);
    Append<std::int32_t>(out, design.symmetry);
    Append<std::int32_t>(out, design.mirror ? 1 : 0);
    Append<std::int32_t>(out, design.gear);
    Append(out, design.refractiveIndex);
    Append<std::uint32_t>(out, kGemUnexplainedWord);
    Append(out, design.gearOffset);

    // An empty slot is an unused one: empty lines are left out.
    std::vector<std::string> kept;
    for (const std::string& title : design.titles)
        if (!Trim(title).empty()) kept.push_back(title);
    std::vector<std::string> titles = Condensed(kept, kSlots);
    std::vector<std::string> notes;
    for (const std::string& note : design.footnotes)
        if (!Trim(note).empty() && std::string_view(note).substr(0, kUnitFootnotePrefix.size()) != kUnitFootnotePrefix)
            notes.push_back(note);
    // One slot is kept for the unit so that it comes last: five notes and a unit give three slots,
    // the third holding notes three to five joined, then the unit.
    std::vector<std::string> footnotes = Condensed(notes, kSlots - (design.unitMm ? 1 : 0));
    if (design.unitMm) {
        RequireFinite(*design.unitMm, "the unit");
        // fmt's "{}" writes the shortest text that gives the double back, so ReadFootnote reads
        // the same unit.
        footnotes.push_back(fmt::format("{}{} mm", kUnitFootnotePrefix, *design.unitMm));
    }
    // Pads with empty strings to exactly four slots each; neither list is longer than four here.
    titles.resize(kSlots);
    footnotes.resize(kSlots);
    // A joined slot may pass 255 bytes after conversion, and AppendText then cuts it.
    for (const std::string& title : titles) AppendText(out, Utf8ToWindows1252(title));
    for (const std::string& footnote : footnotes) AppendText(out, Utf8ToWindows1252(footnote));
    return out;
}

}  // namespace cutting::host::designs
