/*
 * Draws the printable faceting diagram as one SVG page in millimetre units. RenderDiagram lays the
 * page out from top to bottom: title and subtitle, then the crown and pavilion plans drawn by
 * DrawView, then the side view beside the figures, then the facet table built from the
 * FacetAnalysis in cutting order. Every piece of text goes through Page::Text, which writes the
 * SVG element and records its box. Later labels are tested against all those boxes with Overlap,
 * and the boxes are handed back with the SVG. MeasureFigures fills the figures from the solid's
 * measured proportions.
 */
#include "diagram.hpp"

#include "gemcad.hpp"

#include "export/svg_text.hpp"
#include "solid/proportions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace cutting::host::designs {

namespace {

using solid::Vec3;

constexpr const char* kFont = "DejaVu Sans Mono, Menlo, Consolas, monospace";
// Widths are estimated, not measured: a text of n code points at size s is taken as 0.6·s·n mm
// wide, so 10 characters at 3 mm come to 18 mm.
constexpr double kCharWidth = 0.6;   // of the font size, for a monospaced font
constexpr double kAscent = 0.8;      // of the font size, above the baseline
constexpr const char* kInk = "#22313f";
constexpr const char* kLabelInk = "#8a2c1a";

struct Point {
    double x = 0.0, y = 0.0;
};

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so the two-byte "°" counts
// once. Box widths and Fit both rely on this count.
std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The text cut to `chars` code points, with an ellipsis when cut.
std::string Fit(const std::string& text, std::size_t chars) {
    // For `chars` code points the result keeps chars − 1 of them plus the ellipsis, so "ABCDEF"
    // fitted to 4 gives "ABC…". Continuation bytes are copied after their lead byte, so a
    // character is never split. With `chars` 0 or 1, only the ellipsis is returned.
    if (CodePoints(text) <= chars) return text;
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            if (n + 1 >= chars) break;
            ++n;
        }
        out += text[i];
    }
    return out + "\u2026";
}

// Collects the page's SVG elements in `body`, in drawing order, and the box of every text drawn;
// DrawView checks new labels against these boxes.
class Page {
public:
    std::string body;
    std::vector<TextBox> boxes;

    // Text with its baseline's left end at (x, y); returns its box.
    TextBox Text(double x, double y, double size, const std::string& text, bool label = false,
                 const char* fill = kInk, const char* weight = "normal") {
        // The box starts kAscent·size above the baseline and is one font size tall. For size 5 at
        // baseline y 20, its top is 16 and its height 5. The same box is written to the element's
        // data-box attribute.
        TextBox box{x, y - kAscent * size, kCharWidth * size * static_cast<double>(CodePoints(text)), size, text, label};
        body += fmt::format(
            "<text x=\"{:.3f}\" y=\"{:.3f}\" font-size=\"{:.3f}\" font-weight=\"{}\" fill=\"{}\"{} "
            "data-box=\"{:.3f} {:.3f} {:.3f} {:.3f}\">{}</text>\n",
            x, y, size, weight, fill, label ? " class=\"label\"" : "", box.x, box.y, box.width, box.height,
            exporter::EscapeXml(text));
        boxes.push_back(box);
        return box;
    }

    void Polygon(const std::vector<Point>& points, const char* fill, const char* stroke, double width) {
        std::string list;
        for (const Point& p : points) list += fmt::format("{:.3f},{:.3f} ", p.x, p.y);
        body += fmt::format("<polygon points=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"{:.3f}\" "
                            "stroke-linejoin=\"round\"/>\n",
                            list, fill, stroke, width);
    }

    void Line(Point a, Point b, const char* stroke, double width) {
        body += fmt::format("<line x1=\"{:.3f}\" y1=\"{:.3f}\" x2=\"{:.3f}\" y2=\"{:.3f}\" stroke=\"{}\" "
                            "stroke-width=\"{:.3f}\"/>\n",
                            a.x, a.y, b.x, b.y, stroke, width);
    }
};

// A view: page = origin + scale * (Dot(v, right), -Dot(v, up)).
struct View {
    Vec3 right;
    Vec3 up;
    Vec3 toward;  // faces with a normal along this are seen
    Point origin;
    double scale = 1.0;
    // Page y grows downward, so the `up` component is subtracted.
    Point Map(Vec3 v) const { return {origin.x + scale * Dot(v, right), origin.y - scale * Dot(v, up)}; }
};

struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
};

Extent Along(const solid::Solid& s, Vec3 axis) {
    Extent e;
    for (const Vec3& v : s.vertices) {
        e.lo = std::min(e.lo, Dot(v, axis));
        e.hi = std::max(e.hi, Dot(v, axis));
    }
    return e;
}

// Places the view so the solid's projection is centred in the box.
View Place(const solid::Solid& s, Vec3 right, Vec3 up, Vec3 toward, double scale, Point centre) {
    const Extent h = Along(s, right);
    const Extent v = Along(s, up);
    View view{right, up, toward, {}, scale};
    // The origin puts the middle of each extent on `centre`. With x from −3 to 5, scale 2 and
    // centre x 50, the origin x is 48, and the middle x of 1 maps to 48 + 2·1 = 50.
    view.origin = {centre.x - scale * (h.lo + h.hi) / 2.0, centre.y + scale * (v.lo + v.hi) / 2.0};
    return view;
}

std::vector<Point> Project(const solid::Solid& s, const solid::Face& face, const View& view) {
    std::vector<Point> points;
    // Every vertex index in the face's loop must lie within s.vertices.
    for (std::uint32_t v : face.loop) points.push_back(view.Map(s.vertices[v]));
    return points;
}

// Area centroid of a simple polygon; the vertex mean for a degenerate one.
Point Centroid(const std::vector<Point>& p) {
    // Shoelace sums: `area` ends as twice the signed area, so cx/(3·area) is the usual Σ/(6A). The
    // winding sign cancels out.
    double area = 0.0, cx = 0.0, cy = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        const double cross = a.x * b.y - b.x * a.y;
        area += cross;
        cx += (a.x + b.x) * cross;
        cy += (a.y + b.y) * cross;
    }
    // A polygon of near-zero area, such as a face seen edge-on, would divide by almost zero, so
    // the vertex mean is used instead.
    if (std::fabs(area) < 1e-12) {
        Point m;
        for (const Point& q : p) m.x += q.x / p.size(), m.y += q.y / p.size();
        return m;
    }
    return {cx / (3.0 * area), cy / (3.0 * area)};
}

// True when q lies on the same side of every edge, for either winding. Edges that q lies on (cross
// product near zero) are skipped, so points on the boundary count as inside. The test is meant for
// convex polygons.
bool InsideConvex(const std::vector<Point>& p, Point q) {
    int sign = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % p.size()];
        const double cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        if (std::fabs(cross) < 1e-9) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

struct LabelCandidate {
    const Tier* tier;
    std::vector<Point> polygon;
    // Area of the projected polygon in page mm²; it is the key that orders labels.
    double area;
};

double PolygonArea(const std::vector<Point>& p) {
    double area = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
        area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(area) / 2.0;
}

// Draws the faces seen in `view` and names as many as fit.
int DrawView(Page& page, const solid::Solid& s, const FacetAnalysis& analysis, const View& view,
             const std::vector<const Tier*>& tierOfFace, const char* caption, Point captionAt) {
    std::vector<LabelCandidate> candidates;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const solid::Face& face = s.faces[f];
        // Faces turned away from the viewer or seen edge-on are neither drawn nor labelled.
        if (Dot(face.normal, view.toward) <= 1e-9) continue;
        const std::vector<Point> polygon = Project(s, face, view);
        // A face that looks straight at the viewer, such as a level face seen from above, gets the
        // darker fill.
        const bool flat = std::fabs(Dot(face.normal, view.toward)) > 1.0 - 1e-9;
        page.Polygon(polygon, flat ? "#eef3f7" : "#f8fafc", kInk, 0.15);
        // Faces that belong to no tier have a null entry and get no label.
        if (tierOfFace[f] != nullptr) candidates.push_back({tierOfFace[f], polygon, PolygonArea(polygon)});
    }
    page.Text(captionAt.x, captionAt.y, 3.0, caption, false, kInk, "bold");
    (void)analysis;
    // Largest facet of each tier first, then the rest by size.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const LabelCandidate& a, const LabelCandidate& b) { return a.area > b.area; });
    std::vector<bool> tierNamed;
    std::vector<const Tier*> named;
    // Because the sort was by descending area, the first candidate met for each tier is its
    // largest. The pointers stay valid because `candidates` is not changed after this point.
    std::vector<const LabelCandidate*> order;
    for (const LabelCandidate& c : candidates)
        if (std::find(named.begin(), named.end(), c.tier) == named.end()) named.push_back(c.tier), order.push_back(&c);
    for (const LabelCandidate& c : candidates)
        if (std::find(order.begin(), order.end(), &c) == order.end()) order.push_back(&c);

    int placed = 0;
    for (const LabelCandidate* c : order) {
        const Point centre = Centroid(c->polygon);
        // Tries the smaller sizes in turn. A label that fits at none of them is left out rather
        // than drawn outside its facet.
        for (double size : {2.2, 1.8, 1.4}) {
            const double w = kCharWidth * size * static_cast<double>(CodePoints(c->tier->name));
            // The box is centred on the facet's area centroid. For a 3-letter name at size 2.2, it
            // is 3.96 mm wide and 2.2 mm tall.
            TextBox box{centre.x - w / 2.0, centre.y - size / 2.0, w, size, c->tier->name, true};
            // If all four corners are inside the convex facet, the whole box is inside it.
            const bool inside = InsideConvex(c->polygon, {box.x, box.y}) &&
                                InsideConvex(c->polygon, {box.x + box.width, box.y}) &&
                                InsideConvex(c->polygon, {box.x, box.y + box.height}) &&
                                InsideConvex(c->polygon, {box.x + box.width, box.y + box.height});
            if (!inside) continue;
            // Checked against every box already on the page, including captions and the labels of
            // the other view.
            if (std::any_of(page.boxes.begin(), page.boxes.end(), [&](const TextBox& b) { return Overlap(b, box); }))
                continue;
            // The baseline sits kAscent·size below the box top, so the box that Page::Text records
            // equals the one just tested.
            page.Text(box.x, box.y + kAscent * size, size, c->tier->name, true, kLabelInk);
            ++placed;
            break;
        }
    }
    return placed;
}

// Always shows the sign: 0.3 with 2 decimals gives "+0.30", and −1.5 gives "-1.50".
std::string Signed(double value, int decimals) { return fmt::format("{:+.{}f}", value, decimals); }

std::string AngleText(double angle) {
    // A negative zero is printed with its minus sign; FacetNormal treats that sign bit as pointing
    // the facet downward.
    if (angle == 0.0 && std::signbit(angle)) return "-0.00\u00b0";
    return fmt::format("{:.2f}\u00b0", angle);
}

}  // namespace

std::string GearText(const FacetAnalysis& analysis) {
    std::string text = fmt::format("gear {}", analysis.gear);
    // The offset is added only when it is non-zero.
    if (analysis.gearOffset != 0.0) text += " offset " + FormatNumber(analysis.gearOffset, 4, 1);
    return text;
}

bool Overlap(const TextBox& a, const TextBox& b) {
    // The comparisons are strict, so boxes that only share an edge, such as x 0–5 and x 5–8, do
    // not overlap.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string IndexList(const Tier& tier, int gear) {
    std::string list;
    // Zero-padded to the gear's digit count: index 3 is "03" on gear 96 and "003" on gear 120.
    // Facets are joined in the tier's stored order.
    const int width = gear >= 100 ? 3 : 2;
    for (const FacetInfo& f : tier.facets) {
        if (!list.empty()) list += '-';
        list += fmt::format("{:0{}d}", f.index, width);
    }
    return list;
}

DiagramFigures MeasureFigures(const solid::Solid& s, double density, std::string material, double refractiveIndex) {
    const solid::Proportions p = solid::MeasureProportions(s, density);
    DiagramFigures f;
    f.lengthMm = p.lengthMm;
    f.widthMm = p.widthMm;
    f.lengthToWidth = p.lengthToWidth;
    // Proportions come in percent and are turned into fractions of the width. A stone without a
    // table gets 0.
    f.tableToWidth = p.tablePct.value_or(0.0) / 100.0;
    f.pavilionToWidth = p.pavilionDepthPct / 100.0;
    f.crownToWidth = p.crownHeightPct / 100.0;
    f.heightToWidth = p.totalDepthPct / 100.0;
    // Volume over width cubed, so 300 mm³ at 10 mm wide gives 0.3. It is 0 when the width is not
    // positive, which avoids dividing by zero.
    f.volumeFactor = p.widthMm > 0.0 ? p.volumeMm3 / (p.widthMm * p.widthMm * p.widthMm) : 0.0;
    f.carats = p.carats;
    f.material = std::move(material);
    f.refractiveIndex = refractiveIndex;
    return f;
}

Diagram RenderDiagram(const solid::Solid& s, const FacetAnalysis& analysis, const DiagramFigures& figures,
                      const std::string& title, const std::vector<std::string>& subtitle) {
    Page page;
    Diagram diagram;
    // The page is in mm; the content runs from 10 to 200 and is 190 mm wide.
    constexpr double left = kPageMarginMm;
    constexpr double right = kPageWidthMm - kPageMarginMm;
    constexpr double contentWidth = right - left;

    // Title.
    double y = kPageMarginMm + 5.0;
    // At size 5 a character is 3 mm wide, so the title is fitted to 63 code points. Subtitle lines
    // at size 2.6 fit 121.
    page.Text(left, y, 5.0, Fit(title.empty() ? std::string("Faceting diagram") : title, static_cast<std::size_t>(contentWidth / (kCharWidth * 5.0))),
              false, kInk, "bold");
    y += 4.5;
    for (const std::string& line : subtitle) {
        page.Text(left, y, 2.6, Fit(line, static_cast<std::size_t>(contentWidth / (kCharWidth * 2.6))));
        y += 3.4;
    }
    y += 2.0;

    // Views: crown and pavilion side by side, then the side view and the figures.
    std::vector<const Tier*> tierOfFace(s.faces.size(), nullptr);
    // tierOfFace maps each face index to its tier, so every f.face must be a valid index of
    // s.faces.
    for (const Tier& tier : analysis.tiers)
        for (const FacetInfo& f : tier.facets) tierOfFace[static_cast<std::size_t>(f.face)] = &tier;
    const Extent ex = Along(s, {1, 0, 0});
    const Extent ey = Along(s, {0, 1, 0});
    const Extent ez = Along(s, {0, 0, 1});
    // Extents are floored at 1e-12, so a flat or empty solid cannot divide by zero in the scale.
    const double lengthX = std::max(ex.hi - ex.lo, 1e-12);
    const double lengthY = std::max(ey.hi - ey.lo, 1e-12);
    const double lengthZ = std::max(ez.hi - ez.lo, 1e-12);
    // Two view boxes of 91 mm each, with an 8 mm gap, share the 190 mm content width.
    const double boxWidth = (contentWidth - 8.0) / 2.0;
    const double planHeight = 66.0;
    const double sideHeight = 40.0;
    // One scale serves all three views: the largest that fits the stone in each box, so every view
    // is drawn at the same size.
    const double scale = std::min({boxWidth / lengthX, planHeight / lengthY, boxWidth / lengthX, sideHeight / lengthZ});

    const double captionY = y + 3.0;
    const double planTop = captionY + 3.0;
    const Point crownCentre{left + boxWidth / 2.0, planTop + planHeight / 2.0};
    const Point pavilionCentre{right - boxWidth / 2.0, planTop + planHeight / 2.0};
    const View crown = Place(s, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, scale, crownCentre);
    // From below, `up` is −y, so the pavilion plan appears as the stone turned over about the x
    // axis. Only faces whose normals point down are drawn.
    const View pavilion = Place(s, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, scale, pavilionCentre);
    diagram.labelledFacets += DrawView(page, s, analysis, crown, tierOfFace, "CROWN (from above)", {left, captionY});
    diagram.labelledFacets +=
        DrawView(page, s, analysis, pavilion, tierOfFace, "PAVILION (from below)", {right - boxWidth, captionY});

    const double sideCaptionY = planTop + planHeight + 6.0;
    const double sideTop = sideCaptionY + 3.0;
    // The side view has z up and draws the faces whose normal points toward −y. It shares the x
    // axis and the scale of the plans.
    const View side = Place(s, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, scale, {left + boxWidth / 2.0, sideTop + sideHeight / 2.0});
    page.Text(left, sideCaptionY, 3.0, "SIDE", false, kInk, "bold");
    for (const solid::Face& face : s.faces) {
        if (Dot(face.normal, side.toward) <= 1e-9) continue;
        page.Polygon(Project(s, face, side), "#f8fafc", kInk, 0.15);
    }
    // The girdle plane.
    page.Line(side.Map({ex.lo, 0, 0}), side.Map({ex.hi, 0, 0}), "#9aa7b3", 0.1);

    // Figures beside the side view.
    double fy = sideCaptionY;
    // The figures column starts where the pavilion box did, level with the side caption.
    const double fx = right - boxWidth;
    page.Text(fx, fy, 3.0, "FIGURES", false, kInk, "bold");
    fy += 5.0;
    // The Weight row reads "density unknown" whenever carats is not finite.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"L/W", fmt::format("{:.3f}", figures.lengthToWidth)},
        {"T/W", fmt::format("{:.3f}", figures.tableToWidth)},
        {"P/W", fmt::format("{:.3f}", figures.pavilionToWidth)},
        {"C/W", fmt::format("{:.3f}", figures.crownToWidth)},
        {"H/W", fmt::format("{:.3f}", figures.heightToWidth)},
        {"Vol/W\u00b3", fmt::format("{:.4f}", figures.volumeFactor)},
        {"Weight", std::isfinite(figures.carats) ? fmt::format("{:.3f} ct in {}", figures.carats, figures.material)
                                                 : std::string("density unknown")},
        {"Size", fmt::format("{:.2f} \u00d7 {:.2f} mm", figures.lengthMm, figures.widthMm)},
        {"Index", fmt::format("n = {:.4f}, {}", figures.refractiveIndex, GearText(analysis))},
        {"Symmetry", fmt::format("{}-fold{}", analysis.symmetry, analysis.mirror ? ", mirror" : "")},
    };
    for (const auto& [name, value] : rows) {
        page.Text(fx, fy, 2.8, name);
        // Values start 20 mm right of their names and are fitted to the rest of the column, which
        // is 42 code points at size 2.8.
        page.Text(fx + 20.0, fy, 2.8, Fit(value, static_cast<std::size_t>((boxWidth - 20.0) / (kCharWidth * 2.8))));
        fy += 3.9;
    }

    // The facet table.
    double ty = std::max(sideTop + sideHeight, fy) + 6.0;
    page.Text(left, ty, 3.0, "FACETS IN CUTTING ORDER", false, kInk, "bold");
    ty += 5.0;
    const double bottom = kPageHeightMm - kPageMarginMm;
    double size = 2.4;
    // A tier with the designer's note takes a second row for it.
    std::size_t rowsWanted = analysis.tiers.size() + 1;
    for (const Tier& tier : analysis.tiers) rowsWanted += tier.note.empty() ? 0 : 1;
    // Takes the first size at which the header, every tier row and every note row fit above the
    // bottom margin. If none does, size stays at 1.6 and the capacity check below cuts rows.
    for (double candidate : {2.4, 2.1, 1.8, 1.6}) {
        size = candidate;
        if (ty + rowsWanted * (size * 1.35) <= bottom) break;
    }
    const double rowHeight = size * 1.35;
    const double cw = kCharWidth * size;
    // At size 2.4 a character is 1.44 mm wide, so 131 fit across.
    const std::size_t totalChars = static_cast<std::size_t>(contentWidth / cw);
    // Columns in characters: name, kind, angle, index, fractional/cheater, cue.
    const std::size_t cName = 5, cKind = 14, cAngle = 9, cFrac = 18;
    // The five one-character gaps between the six columns are taken off; at 131 characters, 80 are
    // left for the index and cue columns.
    const std::size_t rest = totalChars - cName - cKind - cAngle - cFrac - 5;
    std::size_t longest = 5;
    for (const Tier& tier : analysis.tiers) longest = std::max(longest, IndexList(tier, analysis.gear).size());
    // The index column gets at least half of `rest`, and grows toward the longest index list while
    // leaving the cue 26 characters. With 80 left and a longest list of 60, the index column is 54
    // and the cue 26.
    const std::size_t cIndex = std::max(rest / 2, std::min(rest - 26, longest));
    const std::size_t cCue = rest - cIndex;
    const std::size_t widths[6] = {cName, cKind, cAngle, cIndex, cFrac, cCue};
    // Draws one row: each cell is fitted to its column, empty cells are skipped but still take
    // their width, and ty moves down one row.
    const auto row = [&](const std::array<std::string, 6>& cells, const char* weight) {
        double x = left;
        for (int c = 0; c < 6; ++c) {
            if (!cells[c].empty()) page.Text(x, ty, size, Fit(cells[c], widths[c]), false, kInk, weight);
            x += (static_cast<double>(widths[c]) + 1.0) * cw;
        }
        ty += rowHeight;
    };
    row({"name", "facet", "angle", "index", "frac. / cheater", "meet-point cue"}, "bold");
    // Rows left under the header, never negative.
    const std::size_t capacity = static_cast<std::size_t>(std::max(0.0, std::floor((bottom - ty) / rowHeight)));
    // As many tiers as fit with their notes, one row kept for "... and N more".
    std::size_t shown = 0;
    // Counts the tiers whose rows fit, keeping one row free for the closing line unless the tier
    // is the last. With capacity 10 and twelve one-row tiers, nine are shown and the tenth row
    // says "… and 3 more".
    for (std::size_t used = 0; shown < analysis.tiers.size(); ++shown) {
        const std::size_t tierRows = analysis.tiers[shown].note.empty() ? 1 : 2;
        const bool last = shown + 1 == analysis.tiers.size();
        if (used + tierRows + (last ? 0 : 1) > capacity) break;
        used += tierRows;
    }
    for (std::size_t t = 0; t < shown; ++t) {
        const Tier& tier = analysis.tiers[t];
        // The fractional/cheater cell is filled only when some facet's cheater reaches 0.005°, the
        // smallest that shows at two decimals. It shows the first facet's values, followed by an
        // ellipsis when the tier has more facets.
        double worst = 0.0;
        for (const FacetInfo& f : tier.facets) worst = std::max(worst, std::fabs(f.cheaterDeg));
        std::string frac;
        if (worst >= 0.005) {  // a tier of the sheet whose facets were all cut away has none
            const FacetInfo& first = tier.facets.front();
            frac = fmt::format("{:.2f} / {}\u00b0", first.fractionalIndex, Signed(first.cheaterDeg, 2));
            if (tier.facets.size() > 1) frac += " \u2026";
        }
        row({tier.name, std::string(TierKindName(tier.kind)), AngleText(tier.angleDeg), IndexList(tier, analysis.gear),
             frac, tier.cue},
            "normal");
        ++diagram.tableRows;
        if (!tier.note.empty()) {
            // The note row starts under the angle column and may run to the right edge.
            const double noteX = left + (static_cast<double>(cName + cKind) + 2.0) * cw;
            const std::size_t room = totalChars - cName - cKind - 2;
            page.Text(noteX, ty, size, Fit("\u201c" + tier.note + "\u201d", room), false, kInk, "normal");
            ty += rowHeight;
        }
    }
    if (shown < analysis.tiers.size()) {
        // omittedTiers is set only when rows were cut; otherwise it stays 0.
        diagram.omittedTiers = static_cast<int>(analysis.tiers.size() - shown);
        page.Text(left, ty, size,
                  Fit(fmt::format("\u2026 and {} more tiers: cutting-host diagram --format text lists them all",
                                  diagram.omittedTiers),
                      totalChars));
    }

    // The width and height in mm match the viewBox, so one user unit is one millimetre and every
    // coordinate above is in mm.
    diagram.svg = fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"{:.0f}mm\" height=\"{:.0f}mm\" "
        "viewBox=\"0 0 {:.0f} {:.0f}\" font-family=\"{}\">\n"
        "<title>{}</title>\n"
        "<rect x=\"0\" y=\"0\" width=\"{:.0f}\" height=\"{:.0f}\" fill=\"#ffffff\"/>\n{}</svg>\n",
        kPageWidthMm, kPageHeightMm, kPageWidthMm, kPageHeightMm, kFont,
        exporter::EscapeXml(title.empty() ? std::string("Faceting diagram") : title), kPageWidthMm, kPageHeightMm,
        page.body);
    // The recorded boxes (captions, labels and table text alike) are returned with the SVG.
    diagram.boxes = std::move(page.boxes);
    return diagram;
}

}  // namespace cutting::host::designs
