// The whole optimisation of one stone, as the command line and the server
// run it: the request as typed is checked, the bounds are found, the search
// runs, the result is rounded to a reusable --set line and both the start
// and the result are confirmed at full size.
#pragma once

#include "core/stone.hpp"
#include "goal.hpp"
#include "search.hpp"
#include "search_space.hpp"
#include "stone_evaluation.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::optimize {

struct OptimizeRequest {
    std::vector<std::string> fixedEdits;  // the --set edits as typed, already applied to the start
    std::vector<std::string> vary;        // "KEY" or "KEY=LOW:HIGH"; empty for the default set
    std::optional<std::string> maximize;
    std::optional<std::string> minimize;
    std::vector<std::string> constraints;  // "weight>=1.5ct"
    std::string tilts = "30:10";           // limit:step in degrees, about both axes
    int starts = 4;
    std::uint64_t seed = 1;
    unsigned threads = 1;
    int evaluationsPerStart = 0;  // 0: the default budget
    int searchSize = 96;          // pixels of the search's traces
    int confirmSize = 512;        // pixels of the confirming traces
    // Search with traces of half the side first and refine the best at
    // searchSize: about twice as fast, but where the merit is flat it may
    // settle on another optimum than the search at searchSize throughout.
    bool coarseToFine = false;
    bool force = false;           // search even from a start the plug-in rejects
    solid::IndexFormula index = solid::ConstantIndex(2.41726);
    double density = solid::kDiamondDensity;
    // Set by another thread to cancel: the search stops after its current
    // evaluations and the best set found so far is reported, unconfirmed.
    const std::atomic<bool>* stop = nullptr;
};

enum class OptimizeOutcome {
    Found,           // a set that meets every constraint
    Infeasible,      // the constraints could not all be met: the least violating set
    RejectedStart,   // the plug-in rejects the start and force was not given
    NoAcceptedSet,   // nothing the plug-in accepts was found
};

struct OptimizeReport {
    OptimizeOutcome outcome = OptimizeOutcome::Found;
    Merit merit;
    std::vector<Constraint> constraints;
    std::vector<VariedParameter> varied;  // with the bounds searched
    std::vector<double> before;           // varied values of the start, the plug-in's unit
    std::vector<double> after;            // of the result, as the --set line gives them
    bool startAccepted = true;
    bool startMoved = false;              // the search began elsewhere: the nearest accepted set within the bounds
    Evaluation beforeEvaluation;          // at the confirming size
    Evaluation afterEvaluation;
    double meritBefore = 0.0;             // NaN for a rejected start
    double meritAfter = 0.0;
    std::vector<double> violations;       // of the result at the confirming size, per constraint
    std::vector<std::string> resultEdits; // the varied values as --set edits
    std::string setLine;                  // the fixed and the varied edits
    SearchResult search;
    EvaluationSettings searchSettings;
    EvaluationSettings confirmSettings;
    int starts = 0;
    std::uint64_t seed = 0;
    unsigned threads = 1;
    bool cancelled = false;  // stopped early: the evaluations are the search's, not confirmed
};

// Throws InputError for anything typed wrong (before any evaluation) and
// LoadError for a plug-in that fails. The outcome tells the rest.
OptimizeReport RunOptimize(const Stone& start, const OptimizeRequest& request,
                           const SearchProgressFn& progress = {});

}  // namespace cutting::host::optimize
