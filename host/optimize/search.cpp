/*
 * Multi-start local search with NLopt over the varied parameters, mapped to a unit cube. RunStarts
 * runs a thread pool in which workers pull start indices from a shared counter. Start 0 begins at
 * the problem's start values, and the others at random accepted points from per-start seeds. Each
 * StartRun maps unit coordinates to values, evaluates through a shared cache, judges merit and
 * constraints, and keeps its own best. SharedState holds the cache, the best merit for progress
 * and the first failure. RunSearch can run a coarse stage first and refine its winner with a
 * single start.
 */
#include "search.hpp"

#include "figure_catalogue.hpp"

#include "core/errors.hpp"

#include <nlopt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace cutting::host::optimize {

namespace {

using Clock = std::chrono::steady_clock;

// A small, portable generator: the same numbers on every platform.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    // Every call adds a fixed increment to the state and mixes it, so the sequence depends only on
    // the seed.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's mantissa exactly, giving evenly spaced values.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)

private:
    std::uint64_t state_;
};

// Mixes the run seed with the start index, so start 3 draws the same points whichever thread runs
// it and whatever other starts do.
std::uint64_t StartSeed(std::uint64_t seed, int start) {
    SplitMix64 mix(seed ^ (0x51a7c0ffeeULL * static_cast<std::uint64_t>(start + 1)));
    return mix.Next();
}

// Linear map from the unit cube, with coordinates clamped first. For example, low 30, high 40 and
// unit 0.25 give 32.5.
std::vector<double> ToValues(const std::vector<VariedParameter>& varied, const double* unit) {
    std::vector<double> values(varied.size());
    for (std::size_t i = 0; i < varied.size(); ++i) {
        values[i] = varied[i].low + (varied[i].high - varied[i].low) * std::clamp(unit[i], 0.0, 1.0);
    }
    return values;
}

// Inverse of ToValues: 32.5 in 30..40 gives 0.25, and values outside the bounds land on 0 or 1.
std::vector<double> ToUnit(const std::vector<VariedParameter>& varied, const std::vector<double>& values) {
    std::vector<double> unit(varied.size());
    for (std::size_t i = 0; i < varied.size(); ++i) {
        unit[i] = std::clamp((values[i] - varied[i].low) / (varied[i].high - varied[i].low), 0.0, 1.0);
    }
    return unit;
}

// Works on a copy, so the base stone is left unchanged.
bool Accepted(const Stone& base, const std::vector<VariedParameter>& varied, const std::vector<double>& values) {
    Stone stone(base);
    return WriteValues(stone, varied, values) && stone.IsCorrect();
}

// Without a base stone, the problem's own accepts function decides.
bool Accepted(const SearchProblem& problem, const std::vector<double>& values) {
    if (problem.base == nullptr) return problem.evaluator.accepts(values);
    return Accepted(*problem.base, problem.varied, values);
}

// Divides violations by at least 1: a bound of 0.5 leaves them as they are, while a bound of 200
// divides them by 200. This puts constraints of different magnitude on a comparable scale.
double ConstraintScale(const Constraint& c) { return std::max(1.0, std::abs(c.bound)); }

// Only positive violations count. Violations 0.3 and -1 with bounds 1.5 and 10 give a total of
// 0.2.
double TotalViolation(const Candidate& c, const std::vector<Constraint>& constraints) {
    double total = 0.0;
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        total += std::max(0.0, c.violations[i]) / ConstraintScale(constraints[i]);
    }
    return total;
}

// Whether a beats b: feasible over infeasible, then the better merit; among
// infeasible ones the smaller violation.
bool Better(const Candidate& a, const Candidate& b, const SearchProblem& problem) {
    // Equal violations fall through to the merit, and equal merits return false, so an incumbent
    // best is kept on ties.
    if (a.feasible != b.feasible) return a.feasible;
    if (!a.feasible) {
        const double va = TotalViolation(a, problem.constraints), vb = TotalViolation(b, problem.constraints);
        if (va != vb) return va < vb;
    }
    return problem.merit.direction == Direction::Maximize ? a.merit > b.merit : a.merit < b.merit;
}

// Evaluations shared by all starts, keyed by the exact parameter values.
class EvaluationCache {
public:
    // Returns a copy taken under the lock, so no reference into the map escapes.
    std::optional<Evaluation> Find(const std::vector<double>& values) {
        std::lock_guard lock(mutex_);
        const auto found = entries_.find(values);
        if (found == entries_.end()) return std::nullopt;
        return found->second;
    }
    // emplace keeps the first evaluation stored for a set. Another thread that evaluated the same
    // values meanwhile does not replace it.
    void Store(const std::vector<double>& values, const Evaluation& evaluation) {
        std::lock_guard lock(mutex_);
        entries_.emplace(values, evaluation);
        // Mirrored into an atomic so progress reporting can read the count without the mutex.
        size_ = entries_.size();
    }
    std::size_t Size() const { return size_.load(); }

private:
    std::mutex mutex_;
    std::map<std::vector<double>, Evaluation> entries_;
    std::atomic<std::size_t> size_{0};
};

struct SharedState {
    const SearchProblem& problem;
    const SearchSettings& settings;
    EvaluationCache cache;
    std::mutex bestMutex;
    std::optional<double> bestMerit;
    // One slot per start, written by the workers and read by the progress loop on the calling
    // thread.
    std::vector<std::atomic<int>> used;  // evaluations asked for, per start
    std::vector<std::atomic<bool>> finished;
    std::atomic<bool> failed{false};
    std::exception_ptr failure;  // the first, set once failed
    // Used by StartRun::At to give threads no start needs any more to the remaining evaluations.
    std::atomic<unsigned> running{0};  // starts searching now

    SharedState(const SearchProblem& p, const SearchSettings& s)
        : problem(p), settings(s), used(static_cast<std::size_t>(s.starts)),
          finished(static_cast<std::size_t>(s.starts)) {}

    // Checked by every callback, so one failure or a stop ends all starts soon after.
    bool Halted() const { return failed || (settings.stop != nullptr && settings.stop->load()); }

    // The lock makes only the first exception be kept; later ones are dropped.
    void Fail(std::exception_ptr error) {
        std::lock_guard lock(bestMutex);
        if (!failed) failure = std::move(error);
        failed = true;
    }

    // Only feasible candidates count. bestMerit feeds progress reports only; the result is decided
    // from each start's own best.
    void Offer(const Candidate& c) {
        if (!c.feasible) return;
        std::lock_guard lock(bestMutex);
        const bool up = problem.merit.direction == Direction::Maximize;
        if (!bestMerit || (up ? c.merit > *bestMerit : c.merit < *bestMerit)) bestMerit = c.merit;
    }
};

// One local search from one start point.
class StartRun {
public:
    // The working stone is copied once here and reset to the base before each evaluation.
    StartRun(SharedState& shared, int index) : shared_(shared), index_(index) {
        if (shared.problem.base != nullptr) stone_.emplace(*shared.problem.base);
    }

    std::optional<Candidate> Run(const std::vector<double>& startValues) {
        const SearchProblem& problem = shared_.problem;
        const unsigned n = static_cast<unsigned>(problem.varied.size());
        // COBYLA handles inequality constraints and a single parameter, so BOBYQA is used only for
        // unconstrained searches of two or more. RunStarts names the algorithm by the same test.
        const bool cobyla = !problem.constraints.empty() || n < 2;
        nlopt_opt opt = nlopt_create(cobyla ? NLOPT_LN_COBYLA : NLOPT_LN_BOBYQA, n);
        opt_ = opt;
        // Every parameter is searched on [0, 1], so the 2e-3 tolerance is 0.2% of each range.
        nlopt_set_lower_bounds1(opt, 0.0);
        nlopt_set_upper_bounds1(opt, 1.0);
        nlopt_set_min_objective(opt, &StartRun::Objective, this);
        // Sized before any address is handed to NLopt and never resized afterwards, so those
        // pointers stay valid.
        constraintData_.resize(problem.constraints.size());
        for (std::size_t i = 0; i < problem.constraints.size(); ++i) {
            constraintData_[i] = {this, i};
            nlopt_add_inequality_constraint(opt, &StartRun::ConstraintValue, &constraintData_[i], 0.0);
        }
        nlopt_set_maxeval(opt, EvaluationsPerStart(shared_.settings, n));
        nlopt_set_xtol_abs1(opt, 2e-3);
        nlopt_set_initial_step1(opt, shared_.settings.initialStep);
        std::vector<double> x = ToUnit(problem.varied, startValues);
        double value = 0.0;
        // The return code and final value are ignored. The result is best_, tracked in At, which
        // also holds after a forced stop.
        nlopt_optimize(opt, x.data(), &value);
        nlopt_destroy(opt);
        return best_;
    }

private:
    struct ConstraintData {
        StartRun* run;
        std::size_t index;
    };

    // The objective and each constraint ask for the same point in turn, and last_ answers repeats
    // without counting them. A new point counts toward used even when the cache has it.
    const Candidate& At(const double* unit) {
        std::vector<double> values = ToValues(shared_.problem.varied, unit);
        if (last_ && last_->values == values) return *last_;
        ++shared_.used[static_cast<std::size_t>(index_)];
        Evaluation evaluation;
        if (auto cached = shared_.cache.Find(values)) {
            evaluation = std::move(*cached);
        } else {
            // Threads no start needs any more trace the rows (the figures do not depend on it).
            EvaluationSettings settings = shared_.settings.evaluation;
            const unsigned running = std::max(1u, shared_.running.load());
            // Spreads the pool over the starts still running: with 8 threads and 2 starts running,
            // each evaluation gets at least 4.
            settings.threads = std::max(settings.threads, shared_.settings.threads / running);
            if (!stone_) {
                evaluation = shared_.problem.evaluator.evaluate(values, settings);
            } else if (*stone_ = *shared_.problem.base; WriteValues(*stone_, shared_.problem.varied, values)) {
                evaluation = EvaluateStone(*stone_, settings);
            } else {
                evaluation.figures.assign(FigureCatalogue().size(), std::numeric_limits<double>::quiet_NaN());
            }
            // Stored even when unwritable, so no start tries that set again.
            shared_.cache.Store(values, evaluation);
        }
        last_ = Judge(std::move(values), std::move(evaluation));
        // Only accepted candidates can become this start's best, so a start that never finds one
        // returns nullopt.
        if (last_->evaluation.accepted && (!best_ || Better(*last_, *best_, shared_.problem))) best_ = *last_;
        shared_.Offer(*last_);
        return *last_;
    }

    // A NaN merit demotes the set to not accepted. A set that is not accepted gets an infinite
    // violation on every constraint, and any positive violation makes the candidate infeasible.
    Candidate Judge(std::vector<double> values, Evaluation evaluation) const {
        const SearchProblem& problem = shared_.problem;
        Candidate c;
        c.values = std::move(values);
        c.evaluation = std::move(evaluation);
        if (c.evaluation.accepted) {
            c.merit = MeritValue(problem.merit, c.evaluation.figures);
            if (std::isnan(c.merit)) c.evaluation.accepted = false;
        }
        c.feasible = c.evaluation.accepted;
        for (const Constraint& constraint : problem.constraints) {
            const double violation = c.evaluation.accepted && !c.evaluation.figures.empty()
                                         ? Violation(constraint, c.evaluation.figures[constraint.figure])
                                         : std::numeric_limits<double>::infinity();
            c.violations.push_back(violation);
            if (violation > 0.0) c.feasible = false;
        }
        return c;
    }

    // The merit to minimise; a rejected set scores worse than the first accepted one.
    double Cost(const Candidate& c) {
        // The penalty is fixed by the first accepted cost, one unit or one magnitude above it.
        // When maximising merit 0.8, the cost is -0.8 and the penalty 0.2. Before any accepted
        // set, a rejected one costs 1e6.
        const double sign = shared_.problem.merit.direction == Direction::Maximize ? -1.0 : 1.0;
        if (c.evaluation.accepted) {
            const double cost = sign * c.merit;
            if (!penalty_) penalty_ = cost + std::max(1.0, std::abs(cost));
            return cost;
        }
        return penalty_.value_or(1e6);
    }

    // Nothing is thrown through NLopt: a failed call or a stop ends the
    // search with nlopt_force_stop, and RunSearch throws the failure.
    static double Objective(unsigned, const double* x, double*, void* data) {
        auto* run = static_cast<StartRun*>(data);
        if (!run->shared_.Halted()) {
            try {
                return run->Cost(run->At(x));
            } catch (...) {
                run->shared_.Fail(std::current_exception());
            }
        }
        nlopt_force_stop(run->opt_);
        return run->penalty_.value_or(1e6);
    }

    // NLopt counts values of 0 or below as satisfied. A rejected set, whose violation is infinite,
    // returns 1.0 so the bound stays finite.
    static double ConstraintValue(unsigned, const double* x, double*, void* data) {
        auto* d = static_cast<ConstraintData*>(data);
        if (!d->run->shared_.Halted()) {
            try {
                const Candidate& c = d->run->At(x);
                const Constraint& constraint = d->run->shared_.problem.constraints[d->index];
                const double violation = c.violations[d->index];
                return std::isfinite(violation) ? violation / ConstraintScale(constraint) : 1.0;
            } catch (...) {
                d->run->shared_.Fail(std::current_exception());
            }
        }
        nlopt_force_stop(d->run->opt_);
        return 1.0;
    }

    SharedState& shared_;
    int index_;
    std::optional<Stone> stone_;  // empty when the problem has no plug-in
    std::optional<Candidate> last_;
    std::optional<Candidate> best_;
    std::optional<double> penalty_;
    std::vector<ConstraintData> constraintData_;
    nlopt_opt opt_ = nullptr;
};

// Up to 1000 uniform draws in the cube. nullopt makes RunStarts skip this start without running
// it.
std::optional<std::vector<double>> DrawStart(const SearchProblem& problem, std::uint64_t seed) {
    SplitMix64 random(seed);
    std::vector<double> unit(problem.varied.size());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (double& u : unit) u = random.Uniform();
        std::vector<double> values = ToValues(problem.varied, unit.data());
        if (Accepted(problem, values)) return values;
    }
    return std::nullopt;
}

}  // namespace

// The default budget is 40 per parameter with at least 60, so 3 parameters get 120 and 1 gets 60.
int EvaluationsPerStart(const SearchSettings& settings, std::size_t variedCount) {
    if (settings.evaluationsPerStart > 0) return settings.evaluationsPerStart;
    return std::max(60, 40 * static_cast<int>(variedCount));
}

namespace {

// One stage: every start's local search with settings.evaluation.
SearchResult RunStarts(const SearchProblem& problem, const SearchSettings& settings,
                       const SearchProgressFn& progress) {
    const auto began = Clock::now();
    SearchResult result;
    result.algorithm = !problem.constraints.empty() || problem.varied.size() < 2 ? "COBYLA" : "BOBYQA";
    // A start count below 1 is treated as 1.
    const int starts = std::max(1, settings.starts);
    SearchSettings adjusted = settings;
    adjusted.starts = starts;
    SharedState shared(problem, adjusted);
    std::vector<std::optional<Candidate>> bests(static_cast<std::size_t>(starts));
    std::vector<bool> ran(static_cast<std::size_t>(starts), false);
    std::atomic<int> next{0};
    std::atomic<int> done{0};

    const auto work = [&] {
        // Each worker claims the next unclaimed index, so fast threads take more starts.
        for (int index = next++; index < starts; index = next++) {
            const auto slot = static_cast<std::size_t>(index);
            try {
                // Once halted, no new start runs, but its slot is still marked finished below.
                const std::optional<std::vector<double>> from =
                    shared.Halted() ? std::nullopt
                    : index == 0    ? std::optional(problem.startValues)
                                    : DrawStart(problem, StartSeed(settings.seed, index));
                if (from) {
                    StartRun run(shared, index);
                    ++shared.running;
                    bests[slot] = run.Run(*from);
                    --shared.running;
                    ran[slot] = true;
                }
            } catch (...) {
                // A failure drawing or running a start is recorded, and the other starts then stop
                // through Halted.
                shared.Fail(std::current_exception());
            }
            // Set on every path, including skipped and failed starts, so the progress loop and the
            // done count always reach the end.
            shared.finished[slot] = true;
            ++done;
        }
    };

    // Never more threads than starts, and at least one.
    const unsigned threads = std::clamp<unsigned>(settings.threads, 1, static_cast<unsigned>(starts));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    const double budget = static_cast<double>(starts) * EvaluationsPerStart(adjusted, problem.varied.size());
    const auto report = [&] {
        SearchProgress p;
        p.evaluations = shared.cache.Size();
        {
            std::lock_guard lock(shared.bestMutex);
            p.bestMerit = shared.bestMerit;
        }
        double used = 0.0;
        for (int i = 0; i < starts; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            // A finished start counts its full budget even if NLopt converged early, so the
            // fraction reaches 1 when all are done.
            used += shared.finished[slot] ? EvaluationsPerStart(adjusted, problem.varied.size())
                                          : std::min<double>(shared.used[slot], EvaluationsPerStart(adjusted, problem.varied.size()));
        }
        p.fractionDone = used / budget;
        p.seconds = std::chrono::duration<double>(Clock::now() - began).count();
        progress(p);
    };
    // Progress is polled every 200 ms on the calling thread. Without a callback, the caller only
    // waits at join.
    while (progress && done.load() < starts) {
        report();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (std::thread& thread : pool) thread.join();
    // Rethrown only after every thread has joined.
    if (shared.failed) std::rethrow_exception(shared.failure);
    if (progress) report();
    result.stopped = settings.stop != nullptr && settings.stop->load();

    for (std::size_t i = 0; i < bests.size(); ++i) {
        if (ran[i]) ++result.startsRun;
        if (!bests[i]) continue;
        // Each start's best joins the feasible or the infeasible pool and competes there through
        // Better.
        std::optional<Candidate>& slot = bests[i]->feasible ? result.best : result.leastInfeasible;
        if (!slot || Better(*bests[i], *slot, problem)) slot = bests[i];
    }
    // With a feasible best, the least infeasible set is dropped, so callers see at most one of
    // them.
    if (result.best) result.leastInfeasible.reset();
    // Counts distinct evaluated sets, not NLopt calls.
    result.evaluations = shared.cache.Size();
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return result;
}

}  // namespace

SearchResult RunSearch(const SearchProblem& problem, const SearchSettings& settings,
                       const SearchProgressFn& progress) {
    if (!settings.coarse) return RunStarts(problem, settings, progress);
    const auto began = Clock::now();
    // The coarse stage takes the first half of the progress bar, the fine one the second.
    const auto half = [&progress](double from) -> SearchProgressFn {
        if (!progress) return {};
        return [&progress, from](SearchProgress p) {
            p.fractionDone = from + 0.5 * p.fractionDone;
            progress(p);
        };
    };
    SearchSettings coarse = settings;
    coarse.evaluation = *settings.coarse;
    // The coarse settings keep the evaluation's stop flag, so a cancel also ends the coarse traces
    // between rows.
    coarse.evaluation.stop = settings.evaluation.stop;
    coarse.coarse.reset();
    const SearchResult first = RunStarts(problem, coarse, half(0.0));
    const std::optional<Candidate>& found = first.best ? first.best : first.leastInfeasible;
    // When the coarse stage was stopped or found nothing, its result is returned as is.
    if (first.stopped || !found) return first;

    SearchProblem refine = problem;
    refine.startValues = found->values;
    SearchSettings fine = settings;
    fine.coarse.reset();
    // One start from the coarse winner, with its own step and a budget of 10 per parameter, at
    // least 30; 5 parameters get 50.
    fine.starts = 1;
    fine.initialStep = settings.fineStep;
    fine.evaluationsPerStart =
        settings.fineEvaluations > 0 ? settings.fineEvaluations
                                     : std::max(30, 10 * static_cast<int>(problem.varied.size()));
    // With a single start, its evaluations get all the threads.
    fine.evaluation.threads = std::max(1u, settings.threads);
    SearchResult result = RunStarts(refine, fine, half(0.5));
    result.evaluations += first.evaluations;
    // startsRun reports the coarse stage's starts, and the evaluations of both stages are summed.
    result.startsRun = first.startsRun;
    result.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    return result;
}

std::optional<std::vector<double>> NearestAccepted(const Stone& base, const std::vector<VariedParameter>& varied,
                                                   const std::vector<double>& from, std::uint64_t seed) {
    return NearestAccepted([&](const std::vector<double>& values) { return Accepted(base, varied, values); }, varied,
                           from, seed);
}

// Samples boxes of growing reach around the start, 1%, 3%, 10%, 30%, then the whole range, with
// 400 draws each. Within each box it keeps the accepted draw closest in unit-cube distance, and it
// returns from the smallest box that has any.
std::optional<std::vector<double>> NearestAccepted(const std::function<bool(const std::vector<double>&)>& accepts,
                                                   const std::vector<VariedParameter>& varied,
                                                   const std::vector<double>& from, std::uint64_t seed) {
    SplitMix64 random(seed);
    const std::vector<double> centre = ToUnit(varied, from);
    std::vector<double> unit(varied.size());
    for (double reach : {0.01, 0.03, 0.1, 0.3, 1.0}) {
        std::optional<std::vector<double>> nearest;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (int draw = 0; draw < 400; ++draw) {
            double distance = 0.0;
            for (std::size_t i = 0; i < unit.size(); ++i) {
                unit[i] = std::clamp(centre[i] + reach * (2.0 * random.Uniform() - 1.0), 0.0, 1.0);
                distance += (unit[i] - centre[i]) * (unit[i] - centre[i]);
            }
            // A draw no closer than the current nearest is skipped before calling accepts, which
            // saves evaluations.
            if (distance >= nearestDistance) continue;
            std::vector<double> values = ToValues(varied, unit.data());
            if (!accepts(values)) continue;
            nearest = std::move(values);
            nearestDistance = distance;
        }
        if (nearest) return nearest;
    }
    return std::nullopt;
}

}  // namespace cutting::host::optimize
