/*
 * Ranks a library's designs by light figures cached under a canonical settings key. SettingsKey
 * validates settings through PlanRank and formats the key; SettingsFromKey parses a key back and
 * rejects any key that does not reproduce itself. RankLibrary collects the designs with no cached
 * entry for the key and traces them with RankDesign on a worker pool. The calling thread stores
 * each result as it arrives. Ranking joins every design with its cached figures and orders the
 * rows by the "iso" figure.
 */
#include "library_rank.hpp"

#include "designs/design_error.hpp"
#include "evaluate/material_choice.hpp"
#include "library_error.hpp"
#include "optics/tilt_series.hpp"
#include "report/light_figures_json.hpp"
#include "solid/face_table.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace cutting::host::library {

namespace {

double ParseDegrees(std::string_view text, const std::string& series) {
    // An optional "deg" suffix is dropped, so "10deg" reads as 10. It is stripped only when
    // something comes before it.
    if (text.size() > 3 && text.substr(text.size() - 3) == "deg") text.remove_suffix(3);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole part, so "1x" and "" fail; isfinite rejects "inf" and
    // "nan", and values beyond ±89 are refused.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        std::abs(value) > 89.0) {
        throw LibraryError(fmt::format("tilts '{}' is not FROM:TO:STEP in degrees within -89...89", series));
    }
    return value;
}

std::vector<optics::Tilt> ParseTilts(const std::string& series) {
    // An empty series gives one default Tilt rather than an empty list, so the trace still runs
    // once.
    if (series.empty()) return {optics::Tilt{}};
    std::vector<std::string_view> parts;
    std::string_view rest = series;
    // The text is split on every colon: "0:20:5" gives three parts, while "0:20" or "0:20:5:1"
    // fail the count check below.
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    parts.push_back(rest);
    if (parts.size() != 3) throw LibraryError(fmt::format("tilts '{}' is not FROM:TO:STEP in degrees", series));
    const double from = ParseDegrees(parts[0], series);
    const double to = ParseDegrees(parts[1], series);
    const double step = ParseDegrees(parts[2], series);
    // from equal to to is accepted; the negated comparison also refuses a zero step.
    if (from > to || !(step > 0.0)) {
        throw LibraryError(fmt::format("tilts '{}' must run upwards in positive steps", series));
    }
    try {
        // TiltSeries' own invalid_argument is rewrapped as a LibraryError naming the series.
        return optics::TiltSeries(from, to, step, optics::TiltAxes::Both);
    } catch (const std::invalid_argument& error) {
        throw LibraryError(fmt::format("tilts '{}': {}", series, error.what()));
    }
}

}  // namespace

std::string SettingsKey(const RankSettings& settings) {
    // PlanRank runs only to validate, and its result is discarded. The defaults give
    // "material=diamond;tilts=;size=256;fire=1".
    PlanRank(settings);  // checks every value
    return fmt::format("material={};tilts={};size={};fire={}", settings.material, settings.tilts, settings.size,
                       settings.fire ? 1 : 0);
}

RankSettings SettingsFromKey(const std::string& key) {
    RankSettings settings;
    std::string_view rest = key;
    while (!rest.empty()) {
        // min with size handles the last pair, which has no trailing ';'.
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) throw LibraryError(fmt::format("rank settings '{}' do not read", key));
        const std::string_view name = pair.substr(0, equals);
        const std::string value(pair.substr(equals + 1));
        if (name == "material") {
            settings.material = value;
        } else if (name == "tilts") {
            settings.tilts = value;
        } else if (name == "size") {
            int size = 0;
            const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), size);
            if (error != std::errc() || ptr != value.data() + value.size()) {
                throw LibraryError(fmt::format("rank settings '{}' do not read", key));
            }
            settings.size = size;
        } else if (name == "fire") {
            // Any value but "0" reads as true here, but the round-trip check below accepts only
            // "1".
            settings.fire = value != "0";
        } else {
            throw LibraryError(fmt::format("rank settings '{}' do not read", key));
        }
    }
    // The round trip rejects reordered pairs, missing pairs (the defaults would add text) and
    // forms like "size=0256", so one set of settings has exactly one cache key.
    if (SettingsKey(settings) != key) throw LibraryError(fmt::format("rank settings '{}' do not read", key));
    return settings;
}

RankPlan PlanRank(const RankSettings& settings) {
    RankPlan plan;
    MaterialChoice material;
    try {
        // Any std::exception from the material lookup becomes a LibraryError.
        material = ChooseOpticalMaterial(settings.material, std::nullopt, std::nullopt, std::nullopt);
    } catch (const std::exception& error) {
        throw LibraryError(error.what());
    }
    if (settings.size < 16 || settings.size > 4096) {
        throw LibraryError(fmt::format("size {} is outside 16...4096 pixels", settings.size));
    }
    plan.request.index = *material.index;
    plan.request.size = settings.size;
    plan.request.fire = settings.fire;
    // The trace gets one thread and no views; parallelism comes from RankLibrary tracing designs
    // side by side, which keeps the figures independent of the machine.
    plan.request.views = false;
    plan.request.threads = 1;
    plan.request.limits.rouletteWeight = optics::kRouletteWeight;  // converged, as optics traces
    plan.tilts = ParseTilts(settings.tilts);
    return plan;
}

CachedFigures RankDesign(std::string_view bytes, const std::string& source, const RankPlan& plan) {
    try {
        const designs::OpenedDesign design = ReadDesignBytes(bytes, source);
        const std::vector<optics::LightFigures> rows = optics::TraceTilts(design.built.solid, plan.request, plan.tilts);
        // The mean over all tilts is cached as JSON text. A read or solid error becomes the error
        // string with empty figures, so a failed design is cached too and is not traced again
        // under this key.
        return {report::LightFiguresJson(optics::MeanFigures(rows)).dump(), ""};
    } catch (const designs::DesignError& error) {
        return {"", error.what()};
    } catch (const solid::SolidError& error) {
        return {"", error.what()};
    }
}

std::vector<std::int64_t> DesignsToRank(Library& library, const std::string& key) {
    // Any cached entry, a failure included, counts as ranked.
    const auto cached = library.Figures(key);
    std::vector<std::int64_t> ids;
    for (const DesignEntry& entry : library.Designs()) {
        if (!cached.contains(entry.id)) ids.push_back(entry.id);
    }
    return ids;
}

RankReport RankLibrary(Library& library, const RankSettings& settings, unsigned threads, const RunControl& control) {
    const std::string key = SettingsKey(settings);
    const RankPlan plan = PlanRank(settings);
    const std::vector<std::int64_t> todo = DesignsToRank(library, key);
    RankReport report;
    report.designs = library.Designs().size();
    report.cached = report.designs - todo.size();
    // failed starts with the cached failures; the loop below adds the ones traced now.
    for (const auto& [id, figures] : library.Figures(key)) {
        if (!figures.error.empty()) ++report.failed;
    }

    struct Job {
        std::int64_t id;
        std::string bytes;
    };
    std::vector<Job> jobs;
    // Bytes are fetched on this thread before any worker starts, so workers never touch the
    // library.
    for (std::int64_t id : todo) jobs.push_back({id, library.Bytes(id)});

    // Workers take designs in order and hand their figures back; this thread
    // alone writes to the library.
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t next = 0;
    std::size_t running = 0;
    std::deque<std::pair<std::int64_t, CachedFigures>> done;
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex);
                // Stop is checked under the lock before each job is taken. A job already taken
                // finishes, and its result is still stored.
                if (next >= jobs.size() || control.Stopped()) break;
                index = next++;
            }
            // The trace runs outside the lock, so workers only contend for taking jobs and
            // queueing results.
            CachedFigures figures = RankDesign(jobs[index].bytes, fmt::format("design {}", jobs[index].id), plan);
            std::lock_guard lock(mutex);
            done.emplace_back(jobs[index].id, std::move(figures));
            ready.notify_one();
        }
        // Each exiting worker decrements running and notifies, which wakes the store loop when the
        // last one leaves.
        std::lock_guard lock(mutex);
        --running;
        ready.notify_one();
    };
    // With threads = 0 on 8 cores and 3 jobs, count is 3; with no jobs it is 1. The outer max
    // covers hardware_concurrency returning 0.
    const unsigned count = std::max(1u, std::min<unsigned>(threads ? threads : std::thread::hardware_concurrency(),
                                                           static_cast<unsigned>(std::max<std::size_t>(1, jobs.size()))));
    std::vector<std::thread> pool;
    // running is set before any thread starts, so no worker's decrement can come first.
    running = count;
    for (unsigned i = 0; i < count; ++i) pool.emplace_back(work);

    control.Report(0, jobs.size());
    std::size_t stored = 0;
    std::exception_ptr failure;
    for (;;) {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !done.empty() || running == 0; });
        // The loop ends only when the queue is empty and every worker has left, so every queued
        // result is handled first.
        if (done.empty() && running == 0) break;
        auto [id, figures] = std::move(done.front());
        done.pop_front();
        lock.unlock();
        // After a store failure, remaining results are drained and dropped, so workers can finish
        // and be joined.
        if (failure) continue;
        try {
            library.StoreFigures(id, key, figures);
        } catch (...) {
            failure = std::current_exception();
            std::lock_guard stop(mutex);
            // Moving next to the end stops workers from taking further jobs.
            next = jobs.size();
            continue;
        }
        ++stored;
        ++report.traced;
        if (!figures.error.empty()) ++report.failed;
        control.Report(stored, jobs.size());
    }
    for (std::thread& thread : pool) thread.join();
    // The failure is rethrown only after every thread is joined; destroying a joinable std::thread
    // would terminate the program.
    if (failure) std::rethrow_exception(failure);
    // Without a failure, fewer stored than jobs means a stop request ended the run early.
    report.stopped = stored < jobs.size();
    return report;
}

std::vector<RankedDesign> Ranking(Library& library, const std::string& key) {
    auto figures = library.Figures(key);
    std::vector<RankedDesign> ranking;
    for (DesignEntry& entry : library.Designs()) {
        RankedDesign row{std::move(entry), std::nullopt, ""};
        if (const auto it = figures.find(row.design.id); it != figures.end()) {
            if (it->second.error.empty()) {
                // Cached failures keep their message and get no figures.
                row.figures = nlohmann::json::parse(it->second.figuresJson);
            } else {
                row.error = it->second.error;
            }
        }
        ranking.push_back(std::move(row));
    }
    // Rows without a numeric "iso" get -1, below any non-negative iso. stable_sort keeps library
    // order among equal values, so unranked and failed designs stay in library order at the end.
    const auto iso = [](const RankedDesign& row) {
        return row.figures && row.figures->contains("iso") && (*row.figures)["iso"].is_number()
                   ? (*row.figures)["iso"].get<double>()
                   : -1.0;
    };
    std::stable_sort(ranking.begin(), ranking.end(),
                     [&](const RankedDesign& a, const RankedDesign& b) { return iso(a) > iso(b); });
    return ranking;
}

}  // namespace cutting::host::library
