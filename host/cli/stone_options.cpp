/*
 * Binds the stone-selecting arguments to a StoneOptions and opens what they name. The Add
 * functions differ only in which options they register, so each subcommand accepts just the
 * arguments it uses. OpenCutting loads the plug-in and picks the cutting. OpenStone continues from
 * there by applying the --set edits to a new stone.
 */
#include "stone_options.hpp"

#include "core/stone_setup.hpp"

#include <utility>

namespace cutting::host::cli {

namespace {

void AddCuttingAndSet(CLI::App& command, StoneOptions& options) {
    command.add_option("--cutting", options.cutting, "cutting identifier (default: the first one listed)");
    // expected(1) takes one value per --set, and TakeAll keeps every occurrence in command-line
    // order, which is the order in which the edits are applied.
    command
        .add_option("--set", options.settings,
                    "KEY=VALUE: set a parameter before anything else, in the order given; KEY is an identifier, "
                    "a display name or a short name, VALUE a number with or without a unit (mm, %, deg)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace

void AddPluginOptions(CLI::App& command, StoneOptions& options) {
    // PLUGIN is positional and required, so parsing fails without it.
    command.add_option("PLUGIN", options.plugin, "plug-in file, or a bare name from the plug-in folders")
        ->required();
    command.add_option("--cutting", options.cutting, "cutting identifier (default: the first one listed)");
}

void AddStoneOptions(CLI::App& command, StoneOptions& options) {
    command.add_option("PLUGIN", options.plugin, "plug-in file, or a bare name from the plug-in folders")
        ->required();
    AddCuttingAndSet(command, options);
}

void AddStoneOrDesignOptions(CLI::App& command, StoneOptions& options) {
    command
        .add_option("PLUGIN", options.plugin,
                    "plug-in file, or a bare name from the plug-in folders; or a GemCad design file (.asc or .gem), "
                    "whose solid is the intersection of its facets (no --set, no --cutting)")
        ->required();
    AddCuttingAndSet(command, options);
    // Only this variant adds --tier and --no-meet, since tier edits apply to designs and to
    // plug-in stones opened through OpenStoneSolid.
    AddTierOptions(command, options);
}

void AddTierOptions(CLI::App& command, StoneOptions& options) {
    command
        .add_option("--tier", options.tiers,
                    "NAME:angle=DEG, NAME:distance=D or NAME:index=I,J,...: change a tier of the design, in the "
                    "order given, then re-cut every later tier to its meet point; NAME is the design's tier name "
                    "(a plug-in stone's derived one: P1, G1, C1, T), DEG in degrees, D in the design's unit or mm")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_flag("--no-meet", options.noMeet, "with --tier: the other tiers keep their distances (no re-meet)");
}

OpenedCutting OpenCutting(const StoneOptions& options) {
    std::shared_ptr<const Plugin> plugin = Plugin::Load(options.plugin);
    // A cutting of 0 selects the first cutting the plug-in lists.
    Cutting cutting = DescribeChosenCutting(*plugin, options.cutting);
    return OpenedCutting{std::move(plugin), std::move(cutting)};
}

Stone OpenStone(const StoneOptions& options) {
    OpenedCutting opened = OpenCutting(options);
    return MakeEditedStone(std::move(opened.plugin), std::move(opened.cutting), options.settings);
}

}  // namespace cutting::host::cli
