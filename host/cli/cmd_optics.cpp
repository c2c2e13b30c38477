// optics STONE [--set KEY=VALUE]... [--material M | --ri N [--dispersion D]]
//        [--tilt A --tilt-axis x|y | --tilts FROM:TO:STEP] [--depth N]
//        [--no-symmetry] [--no-fire] [--look] [--json]:
// light traced through the stone face-up; brightness under the ISO, COS and
// SC2 skies over the stone and over its table, leakage, head share, what
// the weight cut-off and the depth limit dropped, the bow-tie and fire; and
// with --look the look renderer's fire, scintillation and contrast under the
// spotlit room (docs/look.md, docs/optics.md).
#include "commands.hpp"
#include "core/errors.hpp"
#include "interrupt.hpp"
#include "light_options.hpp"
#include "look/look_render.hpp"
#include "look/scintillation.hpp"
#include "optics/light_trace.hpp"
#include "optics/tilt_series.hpp"
#include "report/light_figures_json.hpp"
#include "solid/face_table.hpp"
#include "stone_solid_source.hpp"
#include "terminal_progress.hpp"
#include "text_table.hpp"

#include <cmath>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace cutting::host::cli {

namespace {

// Registers the "optics" subcommand. RunOptics plans the light (material, tilts, trace settings),
// opens the solid, and traces light once per tilt. With --look it also measures the look
// renderer's fire and scintillation at each tilt. It then averages the tilts and prints one row
// per tilt, plus a mean row when there is more than one tilt, as a table or as JSON. The vectors
// rows and looks grow in lockstep, so entry i of each belongs to plan.tilts[i]. Both output paths
// rely on that pairing. Interruption is checked after each trace and each look measurement, and a
// solid error becomes an InputError prefixed with the stone's name.
struct OpticsOptions {
    StoneOptions stone;
    LightOptions light;
    bool force = false;
    bool json = false;
    // Setting either this flag or lookFire turns the look measurements on; RunOptics ORs the two.
    bool look = false;      // the look renderer's figures too: some seconds more
    bool lookFire = false;  // the older name of --look
};

// The look renderer's figures of one row.
struct LookRow {
    double fire = 0.0;
    look::Scintillation scintillation;
};

// The loop pushes a LookRow for every tilt or for none, because request.fire and wantLook do not
// change between tilts. Testing only the front entry therefore decides for all of them. Each tilt
// weighs 1/n: fire values 2, 4 and 6 give a mean of 4. The area is averaged too, although neither
// output prints it.
std::optional<LookRow> MeanLook(const std::vector<std::optional<LookRow>>& rows) {
    if (rows.empty() || !rows.front()) return std::nullopt;
    LookRow mean;
    const double w = 1.0 / static_cast<double>(rows.size());
    for (const auto& row : rows) {
        mean.fire += w * row->fire;
        mean.scintillation.flashesPerDegree += w * row->scintillation.flashesPerDegree;
        mean.scintillation.perCm2 += w * row->scintillation.perCm2;
        mean.scintillation.contrast += w * row->scintillation.contrast;
        mean.scintillation.areaMm2 += w * row->scintillation.areaMm2;
    }
    return mean;
}

// Two decimals; a value that rounds to zero reads 0.00, not -0.00 (roulette's dropped balance).
std::string Fixed(const std::optional<double>& value) {
    if (!value) return "-";
    // The cutoff of 0.005 is the half step of the second decimal. A value such as -0.003 therefore
    // prints as "0.00" instead of "-0.00".
    return fmt::format("{:.2f}", std::abs(*value) < 0.005 ? 0.0 : *value);
}

// The named figures, and what only the command line reports.
nlohmann::json FiguresJson(const optics::LightFigures& figures, const std::optional<LookRow>& look) {
    nlohmann::json json = report::LightFiguresJson(figures);
    // The look keys are always written. They hold null when no look row exists, and the 0.0
    // arguments computed in that case are discarded.
    const auto figure = [&](double value) { return look ? nlohmann::json(value) : nlohmann::json(nullptr); };
    json["look-fire"] = figure(look ? look->fire : 0.0);
    json["look-scintillation"] = figure(look ? look->scintillation.perCm2 : 0.0);
    json["look-flashes"] = figure(look ? look->scintillation.flashesPerDegree : 0.0);
    json["look-contrast"] = figure(look ? look->scintillation.contrast : 0.0);
    json["uncounted"] = figures.uncounted;
    json["outline_pixels"] = figures.outlinePixels;
    json["table_pixels"] = figures.tablePixels;
    return json;
}

void RunOptics(const OpticsOptions& options) {
    LightPlan plan = PlanLight(options.light);
    const StoneSolid stone = OpenStoneSolid(options.stone, options.force, "--force traces it anyway");
    if (stone.design) UseDesignIndex(plan, options.light, stone.design->refractiveIndex);

    std::vector<optics::LightFigures> rows;
    std::vector<std::optional<LookRow>> looks;
    const bool wantLook = options.look || options.lookFire;
    optics::LightRequest request = plan.request;
    // Turning off views keeps each trace from producing pictures that this command never prints.
    request.views = false;  // figures only
    // The index and convexity are overwritten on each tilt, so the header reports the values from
    // the last tilt traced.
    double index = 0.0;
    bool convex = true;
    long long segments = 0;
    // A bar for a single tilt, or one drawn onto a redirected stderr, would only add noise.
    const bool showProgress = plan.tilts.size() > 1 && StderrIsTerminal();
    for (const optics::Tilt& tilt : plan.tilts) {
        // The bar is drawn before each trace with the count already finished, and once more after
        // the loop, so that it ends full.
        if (showProgress) DrawProgressBar(rows.size(), plan.tilts.size());
        request.tilt = tilt;
        try {
            const optics::LightResult result = optics::TraceLight(stone.solid, request);
            ExitIfInterrupted();
            rows.push_back(result.figures);
            segments += result.segments;
            if (request.fire && wantLook) {
                // Fire at the figures' size where that is smaller than its own;
                // scintillation counts by light path, free of any pixel size.
                const look::FireSettings fireSettings{std::min(request.size, look::kFireSize), look::kFireSamples};
                looks.push_back(LookRow{
                    look::MeasureFire(stone.solid, request.index, request.threads, tilt, fireSettings),
                    look::MeasureScintillation(stone.solid, request.index, request.threads, tilt)});
                ExitIfInterrupted();
            } else {
                looks.push_back(std::nullopt);
            }
            index = result.indexUsed;
            convex = result.convex;
        } catch (const solid::SolidError& error) {
            throw InputError(stone.name + ": " + error.what());
        }
    }
    if (showProgress) DrawProgressBar(rows.size(), plan.tilts.size());
    const optics::LightFigures mean = optics::MeanFigures(rows);
    const std::optional<LookRow> meanLook = MeanLook(looks);
    // The request holds the wavelength in micrometres. For example, 0.5893 becomes 589.3 nm for
    // display.
    const double wavelengthNm = request.wavelengthUm * 1000.0;

    if (options.json) {
        nlohmann::json json = stone.identity;
        json["accepted"] = stone.accepted;
        json["material"] = plan.material.name;
        json["refractive_index"] = index;
        json["wavelength_nm"] = wavelengthNm;
        json["size"] = request.size;
        json["head_deg"] = request.headHalfAngleDeg;
        json["depth"] = request.limits.depth;
        json["converged"] = plan.converged;
        json["convex"] = convex;
        json["segments"] = segments;
        json["rows"] = nlohmann::json::array();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The index i selects the tilt, its figures and its look row together, which is why
            // the three vectors must stay the same length.
            json["rows"].push_back({{"tilt_deg", plan.tilts[i].degrees},
                                    {"tilt_axis", plan.tilts[i].axis == optics::TiltAxis::X ? "x" : "y"},
                                    {"figures", FiguresJson(rows[i], looks[i])}});
        }
        json["figures"] = FiguresJson(mean, meanLook);
        fmt::print("{}\n", json.dump(2));
        return;
    }

    fmt::print("{}\n", stone.headline);
    if (!stone.accepted) fmt::print("  (the plug-in rejects this parameter set)\n");
    // With convergence, rays are followed until roulette ends them, capped at depth segments.
    // Otherwise the header shows only the fixed depth.
    const std::string depth = plan.converged
                                  ? fmt::format("followed until it has left (Russian roulette below {:g}, at most {} segments)",
                                                request.limits.rouletteWeight, request.limits.depth)
                                  : fmt::format("depth {}", request.limits.depth);
    fmt::print("  {}, n = {:.5f} at {:.1f} nm; {} x {} pixels; head {:g} deg; {}{}\n", plan.material.name, index,
               wavelengthNm, request.size, request.size, request.headHalfAngleDeg, depth,
               convex ? "" : "; not convex: every facet tested");
    TextTable table({"tilt", "ISO %", "COS %", "SC2 %", "table ISO %", "table COS %", "table SC2 %", "leakage %",
                     "head %", "dropped %", "bow-tie pt", "fire %", "look fire C*", "scintillation /deg/cm2",
                     "contrast L*"});
    const auto add = [&](std::string label, const optics::LightFigures& f, const std::optional<LookRow>& look) {
        // With no look row, every look column gets nullopt, which Fixed prints as "-".
        const auto figure = [&](double value) { return look ? std::optional(value) : std::nullopt; };
        table.AddRow({std::move(label), Fixed(f.iso), Fixed(f.cos), Fixed(f.sc2), Fixed(f.tableIso),
                      Fixed(f.tableCos), Fixed(f.tableSc2), Fixed(f.leakage), Fixed(f.head), Fixed(f.dropped),
                      Fixed(f.bowTie), Fixed(f.fire), Fixed(figure(look ? look->fire : 0.0)),
                      Fixed(figure(look ? look->scintillation.perCm2 : 0.0)),
                      Fixed(figure(look ? look->scintillation.contrast : 0.0))});
    };
    for (std::size_t i = 0; i < rows.size(); ++i) add(optics::TiltLabel(plan.tilts[i]), rows[i], looks[i]);
    // With a single tilt, the mean would repeat that row, so the mean row is added only for two or
    // more tilts.
    if (rows.size() > 1) add(fmt::format("mean of {}", rows.size()), mean, meanLook);
    fmt::print("{}", table.Render(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

}  // namespace

void AddOpticsCommand(CLI::App& app) {
    auto options = std::make_shared<OpticsOptions>();
    CLI::App* command = app.add_subcommand(
        "optics", "Trace light through the stone face-up: brightness (ISO, COS, SC2), leakage, head, bow-tie, fire");
    AddStoneOrDesignOptions(*command, options->stone);
    AddLightOptions(*command, options->light, 512);
    command->add_flag("--force", options->force, "trace even a parameter set the plug-in rejects");
    command->add_flag("--json", options->json, "print JSON");
    command->add_flag("--look", options->look,
                      "also the look renderer's figures under the spotlit room (docs/optics.md): fire (the stone at "
                      "the tilt and 10 deg either side), scintillation (flashes per degree of tilt per cm2, over "
                      "+-5 deg in 0.25 deg steps) and contrast (std. dev. of L*); some seconds more");
    command->add_flag("--look-fire", options->lookFire, "the same as --look");
    // The callback runs after CLI11 has filled every option.
    command->callback([options] { RunOptics(*options); });
}

namespace {
// The command registers during static initialisation, with 55 passed to the registry.
const bool kRegistered = RegisterCommand(55, AddOpticsCommand);
}

}  // namespace cutting::host::cli
