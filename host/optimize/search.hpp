// The search: several local searches (NLopt's BOBYQA within bounds, COBYLA
// when there are constraints or a single parameter) from seeded starts,
// spread over threads. Start 0 begins at the given values, the others at
// accepted points drawn from the seed. Each start runs on one thread with
// one-threaded evaluations, so its course depends on nothing but the seed
// and its number; results are combined in start order, so the outcome is
// the same for a seed whatever the thread count. Evaluations are cached per
// parameter set. A set the plug-in rejects is infeasible. Coarse to fine,
// the starts search with cheap evaluations and one search refines the best.
#pragma once

#include "core/stone.hpp"
#include "goal.hpp"
#include "search_space.hpp"
#include "stone_evaluation.hpp"

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cutting::host::optimize {

// What is searched without a plug-in (a design's tiers): whether a set of
// values makes a stone, and its evaluation. Both are called from several
// threads at once.
struct ValueEvaluator {
    std::function<bool(const std::vector<double>& values)> accepts;
    std::function<Evaluation(const std::vector<double>& values, const EvaluationSettings& settings)> evaluate;
};

struct SearchProblem {
    const Stone* base = nullptr;        // the stone with the fixed values; left unchanged
    std::vector<VariedParameter> varied;  // with bounds
    std::vector<double> startValues;      // start 0, within the bounds, accepted
    Merit merit;
    std::vector<Constraint> constraints;
    ValueEvaluator evaluator;             // used where there is no `base`
};

struct SearchSettings {
    int starts = 4;
    std::uint64_t seed = 1;
    unsigned threads = 1;
    int evaluationsPerStart = 0;  // 0: 40 per varied parameter, at least 60
    EvaluationSettings evaluation;
    double initialStep = 0.15;  // of each parameter's range, the local searches' first step
    // Coarse to fine: with `coarse`, the starts search with these cheaper
    // evaluations, and the best they find is then searched on from, with
    // `evaluation` traced on every thread, by one local search of a small
    // first step (`fineStep`) and `fineEvaluations` evaluations (0: 10 per
    // varied parameter, at least 30). The result is the fine search's.
    std::optional<EvaluationSettings> coarse;
    double fineStep = 0.03;
    int fineEvaluations = 0;
    // Set by another thread to stop the search early: the starts end after
    // their current evaluation, and the best so far is the result.
    const std::atomic<bool>* stop = nullptr;
};

struct Candidate {
    std::vector<double> values;  // the plug-in's unit, varied order
    Evaluation evaluation;
    double merit = 0.0;
    std::vector<double> violations;  // per constraint, in the figure's unit; > 0 violated
    bool feasible = false;           // accepted and every constraint held
};

struct SearchProgress {
    std::size_t evaluations = 0;  // distinct parameter sets evaluated
    std::optional<double> bestMerit;
    double fractionDone = 0.0;  // of the evaluation budget, finished starts counted whole
    double seconds = 0.0;
};
using SearchProgressFn = std::function<void(const SearchProgress&)>;

struct SearchResult {
    std::optional<Candidate> best;        // the best feasible set found
    std::optional<Candidate> leastInfeasible;  // without a feasible one: accepted, smallest violation
    std::size_t evaluations = 0;
    int startsRun = 0;
    double seconds = 0.0;
    std::string algorithm;  // "BOBYQA" or "COBYLA"
    bool stopped = false;   // by SearchSettings::stop
};

// Runs the search; `progress` is called now and then from the calling thread.
// A plug-in call that fails (PluginCallError) ends every start and is thrown.
SearchResult RunSearch(const SearchProblem& problem, const SearchSettings& settings,
                       const SearchProgressFn& progress = {});

// The evaluation budget of one start.
int EvaluationsPerStart(const SearchSettings& settings, std::size_t variedCount);

// Draws accepted points around `from` within the bounds, by the seed, and
// returns the one nearest to it (distances in fractions of each range);
// nullopt when none of the draws is accepted. The second form asks `accepts`.
std::optional<std::vector<double>> NearestAccepted(const Stone& base, const std::vector<VariedParameter>& varied,
                                                   const std::vector<double>& from, std::uint64_t seed);
std::optional<std::vector<double>> NearestAccepted(const std::function<bool(const std::vector<double>&)>& accepts,
                                                   const std::vector<VariedParameter>& varied,
                                                   const std::vector<double>& from, std::uint64_t seed);

}  // namespace cutting::host::optimize
