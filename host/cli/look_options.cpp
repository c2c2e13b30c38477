/*
 * Registers the look-view options and checks them into a look::LookRequest. UseColourMaterial
 * edits LightOptions, so it must run before PlanLight reads them. PlanLook then takes the index,
 * wavelength, size, threads and symmetry from the finished light request and adds samples,
 * polarisation, lighting and body colour.
 */
#include "look_options.hpp"

#include "core/errors.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace cutting::host::cli {

namespace {
constexpr int kMaxSamples = 4096;
}

void AddLookOptions(CLI::App& command, LookOptions& options) {
    command.add_option("--lighting", options.lighting,
                       "look view: iso, tent (default), room, overcast or an equirectangular FILE.hdr");
    command.add_option("--samples", options.samples, "look view: jittered samples a pixel, 1...4096 (default 16)");
    command.add_flag("--unpolarised,--unpolarized", options.unpolarised,
                     "look view: the unpolarised Fresnel average at every facet instead of carrying polarisation");
    command.add_option("--colour,--color", options.colour,
                       "look view: body colour, '#rrggbb@Dmm' (the colour seen through D mm) or amethyst, citrine, "
                       "blue-sapphire, ruby, peridot, aquamarine, emerald, tourmaline");
    command.add_option("--exposure", options.exposure, "look view: exposure in EV above the lighting's (default 0)");
}

void UseColourMaterial(LightOptions& light, const LookOptions& look) {
    // Does nothing without --colour, or when the user gave --material or --ri. A colour that
    // NamedAbsorption does not name leaves the light options unchanged.
    if (!look.colour || light.material || light.ri) return;
    const auto named = look::NamedAbsorption(*look.colour);
    if (!named) return;
    // A named host material is preferred. Failing that, an index above 1 and its dispersion stand
    // in for --ri and --dispersion; otherwise nothing changes.
    if (!named->hostMaterial.empty()) {
        light.material = named->hostMaterial;
    } else if (named->hostRi > 1.0) {
        light.ri = named->hostRi;
        light.dispersion = named->hostDispersion;
    }
}

look::LookRequest PlanLook(const LookOptions& options, const optics::LightRequest& light) {
    if (options.samples < 1 || options.samples > kMaxSamples) {
        throw InputError(fmt::format("--samples {} is outside 1...{}", options.samples, kMaxSamples));
    }
    // Written negated so that a NaN exposure also fails.
    if (!(options.exposure >= -20.0 && options.exposure <= 20.0)) {
        throw InputError(fmt::format("--exposure {} EV is outside -20...20", options.exposure));
    }
    look::LookRequest request;
    request.index = light.index;
    request.wavelengthUm = light.wavelengthUm;
    request.size = light.size;
    request.threads = light.threads;
    request.symmetry = light.symmetry;
    request.samples = options.samples;
    request.polarised = !options.unpolarised;
    // The lighting and body-colour parsers report errors as std::invalid_argument. These become
    // InputError so the command exits with code 2.
    try {
        request.lighting = look::Lighting::Named(options.lighting);
        if (options.colour) request.absorption = look::ParseBodyColour(*options.colour);
    } catch (const std::invalid_argument& error) {
        throw InputError(error.what());
    }
    return request;
}

}  // namespace cutting::host::cli
