// A stone as faceting instructions: the facet analysis of its solid on the
// chosen gear, and the GemCad design written from it, for export and
// diagram.
#pragma once

#include "designs/facet_analysis.hpp"
#include "designs/gemcad.hpp"
#include "stone_solid_source.hpp"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::cli {

// --gear 64|72|77|80|96|120: a plug-in's stone is indexed on 96 without it,
// a design on its own gear.
void AddGearOption(CLI::App& command, std::optional<int>& gear);

// The stone's facet table: a plug-in's stone analysed on `gear` (96 when
// none), a design's own sheet (its names, order, notes and gear as written;
// indexed on `gear` when another is asked for).
designs::FacetAnalysis StoneFacetTable(const StoneSolid& stone, std::optional<int> gear);

// The title lines: the cutting's name, where it comes from and its
// parameters in the user's units; a design's own titles.
std::vector<std::string> StoneTitleLines(const StoneSolid& stone);

// The refractive index for `material` (diamond when none); a design keeps
// its own when no material is named. Throws InputError for a material whose
// index is not known.
double ChooseRefractiveIndex(const StoneSolid& stone, const std::optional<std::string>& material);

// The stone's design from its facet table: a plug-in stone with its name as
// titles and the --set line that rebuilds it as footnotes; a design as it
// was read, its lines, names and notes, at `refractiveIndex` (rewritten from
// its sheet only when the sheet is indexed on another gear).
designs::Design StoneDesign(const StoneSolid& stone, const designs::FacetAnalysis& analysis, double refractiveIndex);

}  // namespace cutting::host::cli
