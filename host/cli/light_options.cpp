/*
 * Registers the shared light options on a subcommand and turns their parsed values into a
 * LightPlan. AddLightOptions binds each flag to a LightOptions field. After parsing, PlanLight
 * checks the fields in turn, reads the string-valued ones (wavelength, head, tilts) with the local
 * helpers, and fills the trace request. It stops at the first bad value with InputError, which the
 * command layer reports as exit code 2. UseDesignIndex may then swap in a design file's index.
 */
#include "light_options.hpp"

#include "core/errors.hpp"
#include "evaluate/design_index.hpp"
#include "interrupt.hpp"
#include "optics/tilt_series.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cutting::host::cli {

namespace {

constexpr int kMinSize = 16;
constexpr int kMaxSize = 4096;
constexpr double kMaxTiltDeg = 89.0;

// A number with an optional unit suffix, such as "10deg" or "589.3nm".
double ParseNumber(std::string_view text, std::string_view unit, std::string_view option) {
    // The unit is stripped only when the text is longer than the unit, so a bare "nm" stays and
    // fails. Trailing spaces are then dropped, so "589.3 nm" parses as 589.3. A leading space or a
    // leading '+' makes from_chars fail.
    std::string_view number = text;
    if (number.size() > unit.size() && number.substr(number.size() - unit.size()) == unit) {
        number.remove_suffix(unit.size());
    }
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Rejects a partial parse such as "12x", and also infinities or NaN, which from_chars can read
    // from text like "inf".
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) {
        throw InputError(fmt::format("{} '{}' is not a number{}", option, text,
                                     unit.empty() ? "" : fmt::format(" (of {})", unit)));
    }
    return value;
}

double ParseDegrees(std::string_view text, std::string_view option) {
    std::string_view trimmed = text;
    // Only the first matching suffix is removed, and the degree sign is matched as its UTF-8
    // bytes. ParseNumber then trims spaces, so "10 deg" gives 10.
    for (std::string_view unit : {"deg", "\u00b0"}) {
        if (trimmed.size() > unit.size() && trimmed.substr(trimmed.size() - unit.size()) == unit) {
            trimmed.remove_suffix(unit.size());
            break;
        }
    }
    return ParseNumber(trimmed, "", option);
}

void CheckTilt(double degrees, std::string_view option) {
    if (std::abs(degrees) > kMaxTiltDeg) {
        throw InputError(fmt::format("{} {} deg is outside -89...89 deg", option, degrees));
    }
}

optics::TiltAxes ParseAxes(const std::string& text, bool bothAllowed) {
    if (text == "x") return optics::TiltAxes::X;
    if (text == "y") return optics::TiltAxes::Y;
    // Names are case-sensitive. "both" is refused for a single --tilt, which needs one axis.
    if (text == "both" && bothAllowed) return optics::TiltAxes::Both;
    throw InputError(fmt::format("unknown --tilt-axis '{}': use x, y{}", text, bothAllowed ? " or both" : ""));
}

std::vector<optics::Tilt> ParseSeries(const std::string& text, optics::TiltAxes axes) {
    std::vector<std::string_view> parts;
    std::string_view rest = text;
    // Splits on every colon, so "-30:30:10" gives three parts and "1:2:3:4" gives four, which is
    // refused. An empty part fails in ParseNumber.
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    parts.push_back(rest);
    if (parts.size() != 3) throw InputError(fmt::format("--tilts '{}' is not FROM:TO:STEP in degrees", text));
    const double from = ParseDegrees(parts[0], "--tilts");
    const double to = ParseDegrees(parts[1], "--tilts");
    const double step = ParseDegrees(parts[2], "--tilts");
    CheckTilt(from, "--tilts");
    CheckTilt(to, "--tilts");
    // FROM equal to TO passes these checks, while a zero or negative STEP is refused on the next
    // line.
    if (from > to) throw InputError(fmt::format("--tilts '{}' runs backwards: FROM must not exceed TO", text));
    if (!(step > 0.0)) throw InputError(fmt::format("--tilts '{}' needs a positive STEP", text));
    // TiltSeries reports its own limits as std::invalid_argument. That is rewrapped as InputError
    // so the command exits with code 2.
    try {
        return optics::TiltSeries(from, to, step, axes);
    } catch (const std::invalid_argument& error) {
        throw InputError(fmt::format("--tilts '{}': {}", text, error.what()));
    }
}

}  // namespace

void AddLightOptions(CLI::App& command, LightOptions& options, int defaultSize) {
    // Set before binding, so the subcommand's own default both shows in --help and holds when
    // --size is not given.
    options.size = defaultSize;
    command.add_option("--material", options.material,
                       "gem material: diamond (default), sapphire, ruby, quartz, cubic-zirconia, moissanite, ...");
    command.add_option("--ri", options.ri, "refractive index at 589.3 nm, for any other material");
    command.add_option("--dispersion", options.dispersion, "B-G dispersion (686.7/430.8 nm), with --ri");
    command.add_option("--wavelength", options.wavelength, "wavelength of the brightness trace in nm (default 589.3)");
    command.add_option("--size", options.size, fmt::format("image size in pixels, 16...4096 (default {})", defaultSize));
    command.add_option("--head", options.head, "half-angle of the viewer's head in degrees, 0...89 (default 10)");
    command.add_option("--depth", options.depth,
                       "internal segments followed per ray, 1...1000, each branch until it carries less than 0.001 "
                       "of the pixel's light (default: until the light has left, by Russian roulette below 0.01, "
                       "at most 1000); --depth 9 gives the figures of the usual 10-ray convention");
    command.add_option("--tilt", options.tilt, "tilt of the stone in degrees, -89...89 (default 0)");
    command.add_option("--tilt-axis", options.tiltAxis,
                       "axis of --tilt: x (the length axis) or y; for --tilts also both (default x, both for --tilts)");
    command.add_option("--tilts", options.tilts, "a tilt series FROM:TO:STEP in degrees, e.g. -30:30:10");
    // 0 lies outside the accepted range, so only the unset default means one thread per core.
    command.add_option("--threads", options.threads, "worker threads (default: one per core)")
        ->check(CLI::Range(1u, 1024u));
    command.add_flag("--no-symmetry", options.noSymmetry,
                     "trace the whole image even where the stone has mirrors (the same figures, slower)");
    command.add_flag("--no-fire", options.noFire, "skip the spotlight traces that give fire");
}

LightPlan PlanLight(const LightOptions& options) {
    LightPlan plan;
    // The material is chosen first, so an unknown material is reported before any other bad value.
    plan.material = ChooseOpticalMaterial(options.material, std::nullopt, options.ri, options.dispersion);
    optics::LightRequest& request = plan.request;
    request.index = *plan.material.index;
    if (options.wavelength) {
        const double nm = ParseNumber(*options.wavelength, "nm", "--wavelength");
        if (nm < 300.0 || nm > 2000.0) {
            throw InputError(fmt::format("--wavelength {} nm is outside 300...2000 nm", nm));
        }
        // Kept in micrometres: 589.3 nm becomes 0.5893. Without --wavelength the request keeps its
        // own wavelength.
        request.wavelengthUm = nm / 1000.0;
    }
    if (options.size < kMinSize || options.size > kMaxSize) {
        throw InputError(fmt::format("--size {} is outside 16...4096 pixels", options.size));
    }
    request.size = options.size;
    request.headHalfAngleDeg = ParseDegrees(options.head, "--head");
    if (request.headHalfAngleDeg < 0.0 || request.headHalfAngleDeg > 89.0) {
        throw InputError(fmt::format("--head {} deg is outside 0...89 deg", request.headHalfAngleDeg));
    }
    if (options.depth && (*options.depth < 1 || *options.depth > optics::kMaxDepth)) {
        throw InputError(fmt::format("--depth {} is outside 1...{} segments", *options.depth, optics::kMaxDepth));
    }
    // Without --depth the limit is kMaxDepth, Russian roulette is enabled and the plan is marked
    // converged. With --depth the roulette weight is left as the request has it.
    request.limits.depth = options.depth.value_or(optics::kMaxDepth);
    plan.converged = !options.depth;
    if (plan.converged) request.limits.rouletteWeight = optics::kRouletteWeight;
    request.symmetry = !options.noSymmetry;
    request.fire = !options.noFire;
    request.cancel = InterruptFlag();  // Ctrl+C stops the trace within a row
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is used.
    request.threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // Checked only once the wavelength is set, since the index is evaluated at that wavelength. An
    // index of 1 or less is refused.
    const double index = solid::RefractiveIndex(request.index, request.wavelengthUm);
    if (!(index > 1.0)) {
        throw InputError(fmt::format("the index at {} nm is {}, not above 1", request.wavelengthUm * 1000.0, index));
    }
    // With --tilts the default axis is both, and the plan holds the whole series. Otherwise the
    // plan holds one tilt on x unless --tilt-axis y is given, and even the default tilt is
    // range-checked.
    if (options.tilts) {
        if (options.tilt) throw InputError("give either --tilt or --tilts, not both");
        plan.tilts = ParseSeries(*options.tilts,
                                 options.tiltAxis ? ParseAxes(*options.tiltAxis, true) : optics::TiltAxes::Both);
        plan.series = true;
    } else {
        optics::Tilt tilt;
        const auto axes = options.tiltAxis ? ParseAxes(*options.tiltAxis, false) : optics::TiltAxes::X;
        tilt.axis = axes == optics::TiltAxes::Y ? optics::TiltAxis::Y : optics::TiltAxis::X;
        if (options.tilt) tilt.degrees = ParseDegrees(*options.tilt, "--tilt");
        CheckTilt(tilt.degrees, "--tilt");
        plan.tilts = {tilt};
    }
    return plan;
}

void UseDesignIndex(LightPlan& plan, const LightOptions& options, double designIndex) {
    // An explicit --material or --ri wins over the design's index. Call this after PlanLight,
    // because it rewrites the request's index that PlanLight set from the chosen material.
    if (options.material || options.ri) return;
    plan.material = WithDesignIndex(std::move(plan.material), designIndex);
    plan.request.index = *plan.material.index;
}

}  // namespace cutting::host::cli
