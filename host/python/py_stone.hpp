// A stone for Python: a plug-in's stone with its edits, or a design read
// from a file, and its solid; what the command line's subcommands compute
// of it, through the same functions.
#pragma once

#include "core/stone.hpp"
#include "designs/design_text.hpp"
#include "solid/solid.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::python {

struct LightArguments {
    int size = 512;
    std::optional<std::string> material;  // none: diamond, or a design's own index
    std::optional<double> tilt;           // degrees
    std::string tiltAxis = "x";
    std::optional<std::string> tilts;     // FROM:TO:STEP, about both axes
    bool fire = true;
};

class PyStone {
public:
    // A plug-in (by path or bare name) with "KEY=VALUE" edits in order.
    PyStone(const std::string& plugin, const std::vector<std::string>& settings, int cutting);
    // A design file's bytes (.asc or .gem) with tier edits made ("P1:angle=41deg"),
    // the later tiers re-met unless `edits.meet` is false.
    static PyStone FromDesignText(const std::string& text, const std::string& source,
                                  const designs::DesignEdits& edits = {});

    std::string Name() const { return name_; }
    bool Accepted() const { return accepted_; }
    bool IsDesign() const { return design_.has_value(); }

    nlohmann::json Parameters() const;              // as `params --json`; empty for a design
    nlohmann::json Measures(const std::optional<std::string>& material) const;  // as `measure --json`'s measures
    nlohmann::json Light(const LightArguments& arguments) const;                 // as `optics --json`'s figures
    // size × size × 3 bytes, row 0 at the top.
    std::vector<std::uint8_t> Picture(const std::string& view, const LightArguments& arguments,
                                      const std::string& sky) const;
    const solid::Solid& Solid() const;
    std::string DesignText(int gear) const;  // GemCad text, as `export -o x.asc` writes it
    std::string DesignGem(int gear) const;   // the binary design, as `export -o x.gem` writes it
    nlohmann::json Optimize(const std::vector<std::string>& vary, const std::optional<std::string>& maximize,
                            const std::optional<std::string>& material, const std::string& tilts, int starts,
                            int evaluations, int searchSize, int confirmSize) const;
    // A design's tier angles searched (`vary` names tiers; empty: every tier
    // but the table and girdle), in its own material unless one is named:
    // the report, and the re-angled design as a stone.
    std::pair<nlohmann::json, PyStone> OptimizeDesign(const std::vector<std::string>& vary,
                                                      const std::optional<std::string>& maximize,
                                                      const std::optional<std::string>& material,
                                                      const std::string& tilts, int starts, int evaluations,
                                                      int searchSize, int confirmSize) const;

private:
    PyStone() = default;
    void RequireAccepted() const;

    std::string name_;
    std::optional<Stone> stone_;
    std::vector<std::string> settings_;
    std::optional<designs::OpenedDesign> design_;
    solid::Solid solid_;
    bool accepted_ = true;
};

}  // namespace cutting::host::python
