// The Python module `cutting`'s compiled part, `cutting._cutting`: stones,
// solids, designs, light, the optimiser and the library, through the same
// core functions as the command line and the server. JSON the command line
// prints arrives here as dicts; pictures and coordinates as numpy arrays.
// Every error of the workbench raises cutting.Error with its message.
#include "core/errors.hpp"
#include "designs/design_error.hpp"
#include "library/library_error.hpp"
#include "library/library_find.hpp"
#include "library/library_import.hpp"
#include "library/library_rank.hpp"
#include "library/library_retarget.hpp"
#include "library/rank_report_html.hpp"
#include "py_stone.hpp"
#include "solid/face_table.hpp"

#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <atomic>
#include <set>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace py = pybind11;
using namespace cutting::host;

namespace {

// nlohmann::json to Python objects, through Python's own json module.
py::object ToPython(const nlohmann::json& json) {
    // Serialises the JSON to text and has Python's own json module parse it back, so objects
    // become dicts, arrays lists, and numbers int or float. Every call pays a full text round
    // trip. It imports a module, so it must run with the GIL held; the bindings below call it only
    // after their release blocks have ended.
    return py::module_::import("json").attr("loads")(json.dump());
}

// Lowercases the extension before comparing, so "A.GEM" and "b.Gem" both count as binary designs.
// A path with no extension gives an empty string and false, so save_design writes GemCad text for
// it.
bool IsGemName(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Each character goes through unsigned char because std::tolower is undefined for negative
    // char values other than EOF.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".gem";
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) throw InputError(fmt::format("cannot read the design '{}'", path));
    std::ostringstream read;
    read << stream.rdbuf();
    std::string text = read.str();
    // The size is checked only after the whole file has been read. A design larger than
    // kMaxDesignBytes raises InputError and reports its size.
    if (text.size() > designs::kMaxDesignBytes) {
        throw InputError(fmt::format("'{}' is too large for a design ({} bytes; at most {})", path, text.size(),
                                     designs::kMaxDesignBytes));
    }
    return text;
}

// {"ratio": "1.5", "table": 0.58} or ["ratio=1.5", ...] as "KEY=VALUE" edits, in order.
std::vector<std::string> Settings(const py::object& set) {
    std::vector<std::string> settings;
    if (set.is_none()) return settings;
    if (py::isinstance<py::dict>(set)) {
        for (const auto& [key, value] : set.cast<py::dict>()) {
            settings.push_back(py::str(key).cast<std::string>() + "=" + py::str(value).cast<std::string>());
        }
        return settings;
    }
    for (const py::handle item : set) settings.push_back(py::str(item).cast<std::string>());
    return settings;
}

// Gathers the keyword arguments that light and picture share into one LightArguments. picture
// passes no tilt series and fire false.
python::LightArguments LightArgs(int size, const std::optional<std::string>& material, std::optional<double> tilt,
                                 const std::string& tiltAxis, const std::optional<std::string>& tilts, bool fire) {
    python::LightArguments arguments;
    arguments.size = size;
    arguments.material = material;
    arguments.tilt = tilt;
    arguments.tiltAxis = tiltAxis;
    arguments.tilts = tilts;
    arguments.fire = fire;
    return arguments;
}

// Builds an n x 3 float64 array in which row i holds vertex i's x, y and z. The row numbers are
// the indices that faces' loops refer to. The unchecked view skips bounds checks; the loop stays
// within the shape set just above.
py::array_t<double> Vertices(const python::PyStone& stone) {
    const solid::Solid& solid = stone.Solid();
    py::array_t<double> array({static_cast<py::ssize_t>(solid.vertices.size()), py::ssize_t{3}});
    auto view = array.mutable_unchecked<2>();
    for (std::size_t i = 0; i < solid.vertices.size(); ++i) {
        const auto row = static_cast<py::ssize_t>(i);
        view(row, 0) = solid.vertices[i].x;
        view(row, 1) = solid.vertices[i].y;
        view(row, 2) = solid.vertices[i].z;
    }
    return array;
}

// Returns a list of separate int64 arrays rather than one 2-D array, because faces can have
// different numbers of vertices. Each value indexes a row of the vertices array.
py::list Faces(const python::PyStone& stone) {
    py::list faces;
    for (const solid::Face& face : stone.Solid().faces) {
        py::array_t<std::int64_t> loop(static_cast<py::ssize_t>(face.loop.size()));
        auto view = loop.mutable_unchecked<1>();
        for (std::size_t i = 0; i < face.loop.size(); ++i) view(static_cast<py::ssize_t>(i)) = face.loop[i];
        faces.append(loop);
    }
    return faces;
}

// Stops a long library run when Python is interrupted (Ctrl+C in a
// notebook): the signal is checked between two designs, with the GIL held
// only for that moment.
library::RunControl PythonControl(std::atomic<bool>& stop, const py::object& progress) {
    library::RunControl control;
    control.stop = &stop;
    control.progress = [&stop, progress](std::size_t done, std::size_t total) {
        // The library calls progress on its own thread without the GIL, so the lambda takes the
        // GIL before touching any Python state.
        py::gil_scoped_acquire gil;
        // PyErr_CheckSignals runs pending Python signal handlers and returns nonzero when one
        // raised, for example KeyboardInterrupt. The error is cleared so no Python exception is
        // left pending across C++ code. The interrupt is turned into the stop flag instead, and
        // the binding raises it again once the run has returned.
        if (PyErr_CheckSignals() != 0) {
            PyErr_Clear();
            stop = true;
        }
        // The user's callback, when given, receives the counts of designs done and in total.
        if (!progress.is_none()) progress(done, total);
    };
    return control;
}

// Maps a design's summary fields to snake_case keys. "figures" is present only when the row
// carries figures, which are converted to Python objects. "error" is present only when non-empty.
py::dict DesignDict(library::Library& lib, const library::RankedDesign& row) {
    const library::DesignSummary& s = row.design.summary;
    py::dict d;
    d["id"] = row.design.id;
    d["sha256"] = row.design.sha256;
    d["format"] = row.design.format;
    d["title"] = s.title;
    d["designers"] = s.designers;
    d["paths"] = row.design.paths;
    d["gear"] = s.gear;
    d["symmetry"] = s.symmetry;
    d["mirror"] = s.mirror;
    d["refractive_index"] = s.refractiveIndex;
    d["facets"] = s.facets;
    d["tiers"] = s.tiers;
    d["shape"] = s.shape;
    d["length_to_width"] = s.lengthToWidth;
    d["total_depth_pct"] = s.depthPct;
    d["table_pct"] = s.tablePct;
    d["crown_angle_deg"] = s.crownDeg;
    d["pavilion_angle_deg"] = s.pavilionDeg;
    d["volume_per_width_cubed"] = s.volumePerWidthCubed;
    if (row.figures) d["figures"] = ToPython(*row.figures);
    if (!row.error.empty()) d["error"] = row.error;
    (void)lib;
    return d;
}

// Only fills in the four fields. Validation happens in SettingsKey, which the rank_settings
// binding calls on the result.
library::RankSettings RankSettingsOf(const std::string& material, const std::string& tilts, int size, bool fire) {
    library::RankSettings settings;
    settings.material = material;
    settings.tilts = tilts;
    settings.size = size;
    settings.fire = fire;
    return settings;
}

// The search size is clamped to the confirmation size: search 96 with confirm 64 becomes 64 and
// 64. CheckRetargetSettings then raises for any remaining bad value, before any design is touched.
library::RetargetSettings RetargetSettingsOf(const std::string& material, const std::string& tilts, int starts,
                                             int evaluations, int searchSize, int confirmSize) {
    library::RetargetSettings settings;
    settings.material = material;
    settings.tilts = tilts;
    settings.starts = starts;
    settings.evaluations = evaluations;
    settings.searchSize = std::min(searchSize, confirmSize);
    settings.confirmSize = confirmSize;
    library::CheckRetargetSettings(settings);
    return settings;
}

// Looks up the design for its title, which is empty when the library no longer finds the id. The
// gain is after minus before: 0.72 before and 0.78 after give 0.06. The stored result text is
// parsed into Python objects, and the file is returned as bytes.
py::dict RetargetDict(library::Library& lib, const library::Retarget& r) {
    const auto design = lib.Design(r.designId);
    py::dict d;
    d["id"] = r.designId;
    d["title"] = design ? design->summary.title : "";
    d["material"] = r.material;
    d["goal"] = r.goal;
    d["before"] = r.before;
    d["after"] = r.after;
    d["gain"] = r.after - r.before;
    d["result"] = ToPython(nlohmann::json::parse(r.resultJson));
    d["file"] = py::bytes(r.file);
    d["format"] = r.fileFormat;
    return d;
}

}  // namespace

PYBIND11_MODULE(_cutting, m) {
    m.doc() = "The cutting workbench: plug-in stones, designs, light, the optimiser and design libraries";

    // The static keeps the Python exception type alive for the module's lifetime, so the
    // translator below can raise it at any later call.
    static py::exception<std::runtime_error> workbenchError(m, "Error");
    // Rethrows the pending exception and catches only the six workbench error types, raising
    // cutting.Error with their message. Any other exception leaves this translator unhandled, and
    // pybind11 passes it on to its other translators.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            // A null exception_ptr is skipped, and nothing is raised.
            if (thrown) std::rethrow_exception(thrown);
        } catch (const LoadError& e) {
            workbenchError(e.what());
        } catch (const InputError& e) {
            workbenchError(e.what());
        } catch (const PluginCallError& e) {
            workbenchError(e.what());
        } catch (const designs::DesignError& e) {
            workbenchError(e.what());
        } catch (const solid::SolidError& e) {
            workbenchError(e.what());
        } catch (const library::LibraryError& e) {
            workbenchError(e.what());
        }
    });

    py::class_<python::PyStone>(m, "Stone")
        .def(py::init([](const std::string& plugin, const py::object& set, int cutting) {
                 // The edits reach PyStone as "KEY=VALUE" strings in order; cutting is passed
                 // through unchanged.
                 return python::PyStone(plugin, Settings(set), cutting);
             }),
             py::arg("plugin"), py::arg("set") = py::none(), py::arg("cutting") = 0,
             "A plug-in's stone (by path or bare name) with `set` edits, applied in order")
        .def_property_readonly("name", &python::PyStone::Name)
        .def_property_readonly("accepted", &python::PyStone::Accepted, "the plug-in's verdict; True for a design")
        .def_property_readonly("is_design", &python::PyStone::IsDesign)
        .def("parameters", [](const python::PyStone& s) { return ToPython(s.Parameters()); })
        .def("measures", [](const python::PyStone& s, const std::optional<std::string>& material) {
                 return ToPython(s.Measures(material));
             },
             py::arg("material") = py::none(), "the keys of `measure --json`'s measures")
        .def("light",
             [](const python::PyStone& s, int size, const std::optional<std::string>& material,
                std::optional<double> tilt, const std::string& tiltAxis, const std::optional<std::string>& tilts,
                bool fire) {
                 // The arguments are plain C++ values, so they are built while the GIL is still
                 // held. Only the trace itself runs without the GIL.
                 const python::LightArguments arguments = LightArgs(size, material, tilt, tiltAxis, tilts, fire);
                 nlohmann::json figures;
                 {
                     // Releasing the GIL lets other Python threads run during a long trace. The
                     // scope closes before ToPython, which needs the GIL back.
                     py::gil_scoped_release release;
                     figures = s.Light(arguments);
                 }
                 return ToPython(figures);
             },
             py::arg("size") = 512, py::arg("material") = py::none(), py::arg("tilt") = py::none(),
             py::arg("tilt_axis") = "x", py::arg("tilts") = py::none(), py::arg("fire") = true,
             "light figures, the keys of `optics --json`'s figures (the mean over `tilts`)")
        .def("picture",
             [](const python::PyStone& s, const std::string& view, int size, const std::optional<std::string>& material,
                std::optional<double> tilt, const std::string& tiltAxis, const std::string& sky) {
                 // A picture is one face-up trace, so no tilt series is used and fire is off.
                 const python::LightArguments arguments =
                     LightArgs(size, material, tilt, tiltAxis, std::nullopt, false);
                 std::vector<std::uint8_t> pixels;
                 {
                     py::gil_scoped_release release;
                     pixels = s.Picture(view, arguments, sky);
                 }
                 // The array is size x size x 3 in row-major order, and Picture's buffer is copied
                 // into it whole. The buffer must therefore hold size*size*3 bytes, for example
                 // 786432 at 512.
                 py::array_t<std::uint8_t> array({static_cast<py::ssize_t>(size), static_cast<py::ssize_t>(size),
                                                  py::ssize_t{3}});
                 std::copy(pixels.begin(), pixels.end(), array.mutable_data());
                 return array;
             },
             py::arg("view") = "light", py::arg("size") = 512, py::arg("material") = py::none(),
             py::arg("tilt") = py::none(), py::arg("tilt_axis") = "x", py::arg("sky") = "iso",
             "the face-up picture, height x width x 3, uint8: light, colour, angle or leak")
        .def_property_readonly("vertices", &Vertices, "vertices in mm, n x 3")
        .def_property_readonly("faces", &Faces, "every face's loop of vertex indices, outward")
        .def("design_text", &python::PyStone::DesignText, py::arg("gear") = 96, "the stone as GemCad text")
        .def("design_gem", [](const python::PyStone& s, int gear) { return py::bytes(s.DesignGem(gear)); },
             py::arg("gear") = 96, "the stone as a binary design (.gem)")
        .def("save_design",
             [](const python::PyStone& s, const std::string& path, int gear) {
                 // The extension alone picks the format: .gem in any case gives the binary design,
                 // anything else GemCad text. The file is truncated on open.
                 const std::string bytes = IsGemName(path) ? s.DesignGem(gear) : s.DesignText(gear);
                 std::ofstream out(path, std::ios::binary);
                 out << bytes;
                 // A stream that failed to open also fails the write, so this one check covers
                 // both cases and raises InputError.
                 if (!out) throw InputError(fmt::format("cannot write '{}'", path));
             },
             py::arg("path"), py::arg("gear") = 96, "the stone as a design file: binary for .gem, else GemCad text")
        .def("optimize",
             [](const python::PyStone& s, const std::vector<std::string>& vary,
                const std::optional<std::string>& maximize, const std::optional<std::string>& material,
                const std::string& tilts, int starts, int evaluations, int searchSize, int confirmSize) {
                 // A design is re-angled by tiers, and the result pairs the report with a new
                 // stone. A plug-in stone gets only the report.
                 if (s.IsDesign()) {
                     std::optional<std::pair<nlohmann::json, python::PyStone>> result;
                     {
                         py::gil_scoped_release release;
                         result = s.OptimizeDesign(vary, maximize, material, tilts, starts, evaluations, searchSize,
                                                   confirmSize);
                     }
                     py::object report = ToPython(result->first);
                     // The new stone is moved into a Python Stone under the "design" key after the
                     // GIL is back, so the returned dict holds both report and stone.
                     report["design"] = py::cast(std::move(result->second));
                     return report;
                 }
                 nlohmann::json report;
                 {
                     py::gil_scoped_release release;
                     report = s.Optimize(vary, maximize, material, tilts, starts, evaluations, searchSize, confirmSize);
                 }
                 return ToPython(report);
             },
             py::arg("vary") = std::vector<std::string>{}, py::arg("maximize") = py::none(),
             py::arg("material") = py::none(), py::arg("tilts") = "30:10", py::arg("starts") = 4,
             py::arg("evaluations") = 0, py::arg("search_size") = 96, py::arg("confirm_size") = 512,
             "the optimiser, as `optimize --json` reports: a plug-in's parameters, or a design's tier angles "
             "(`vary` names tiers; the re-angled design, later tiers re-met, is the report's \"design\")")
        .def("__repr__", [](const python::PyStone& s) { return "<cutting.Stone " + s.Name() + ">"; });

    m.def("open_design",
          [](const std::string& path, const std::vector<std::string>& tiers, bool meet) {
              // The file is read whole, subject to the size limit, and its path becomes the
              // stone's name. The tier edits and the meet flag travel together as one argument.
              return python::PyStone::FromDesignText(ReadWholeFile(path), path, {tiers, meet});
          },
          py::arg("path"), py::arg("tiers") = std::vector<std::string>{}, py::arg("meet") = true,
          "a design file (.asc or .gem) as a stone, with tier edits (\"P1:angle=41deg\") made and the later "
          "tiers re-met unless meet is False");
    m.def("design_from_text",
          [](const std::string& text, const std::string& name, const std::vector<std::string>& tiers, bool meet) {
              // The text may arrive as str or bytes; both convert to std::string. name only labels
              // the stone.
              return python::PyStone::FromDesignText(text, name, {tiers, meet});
          },
          py::arg("text"), py::arg("name") = "design", py::arg("tiers") = std::vector<std::string>{},
          py::arg("meet") = true, "a design file's text or bytes (GemCad text or a binary design) as a stone");

    m.def("rank_settings_key", &library::SettingsKey);
    // Builds the settings and returns their canonical key. rank_design, rank_local, ranking,
    // to_rank, store_figures and report_html all take this same key string.
    m.def("rank_settings", [](const std::string& material, const std::string& tilts, int size, bool fire) {
              return library::SettingsKey(RankSettingsOf(material, tilts, size, fire));
          },
          py::arg("material"), py::arg("tilts") = "", py::arg("size") = 256, py::arg("fire") = true,
          "the canonical key of rank settings; raises for a bad value");
    m.def("rank_design",
          [](const py::bytes& bytes, const std::string& key, const std::string& source) {
              // The bytes are copied into a std::string while the GIL is held, because a py::bytes
              // cannot be read after the release.
              const std::string data = bytes;
              library::CachedFigures figures;
              {
                  py::gil_scoped_release release;
                  // The key is parsed back into settings, raising for a bad key, and planned
                  // before the one design is ranked. If anything throws, the release's destructor
                  // takes the GIL back first.
                  figures = library::RankDesign(data, source, library::PlanRank(library::SettingsFromKey(key)));
              }
              // Returns the figures as JSON text, not parsed, next to the error string.
              return py::make_tuple(figures.figuresJson, figures.error);
          },
          py::arg("design_bytes"), py::arg("settings"), py::arg("source") = "design",
          "(figures JSON, error) of one design's bytes under rank settings");

    // Builds the settings and discards them, so the call matters only for the exception it raises
    // on a bad value.
    m.def("check_retarget_settings",
          [](const std::string& material, const std::string& tilts, int starts, int evaluations, int searchSize,
             int confirmSize) { RetargetSettingsOf(material, tilts, starts, evaluations, searchSize, confirmSize); },
          py::arg("material"), py::arg("tilts") = "30:10", py::arg("starts") = 2, py::arg("evaluations") = 0,
          py::arg("search_size") = 64, py::arg("confirm_size") = 256, "raises for settings no design retargets with");
    m.def("retarget_design",
          [](const py::bytes& bytes, std::int64_t id, const std::string& format, const std::string& title,
             const std::string& material, const std::string& tilts, int starts, int evaluations, int searchSize,
             int confirmSize) {
              // The settings are validated before the bytes are copied or any tracing starts.
              const library::RetargetSettings settings =
                  RetargetSettingsOf(material, tilts, starts, evaluations, searchSize, confirmSize);
              // The entry carries only id, format and title; every other summary field keeps its
              // default.
              library::DesignEntry entry;
              entry.id = id;
              entry.format = format;
              entry.summary.title = title;
              const std::string data = bytes;
              library::RetargetResult result;
              {
                  py::gil_scoped_release release;
                  // A DesignError becomes the skip reason, so one unreadable design reports why
                  // instead of raising. Other exceptions still reach the translator.
                  try {
                      result = library::RetargetDesign(entry, data, settings);
                  } catch (const designs::DesignError& error) {
                      result.skipped = error.what();
                  }
              }
              // "id" and "skipped" are always present; the retarget keys appear only when one was
              // made. Here "result" stays JSON text, unlike retargets(), which parses it.
              py::dict d;
              d["id"] = id;
              d["skipped"] = result.skipped;
              if (result.retarget) {
                  const library::Retarget& r = *result.retarget;
                  d["goal"] = r.goal;
                  d["before"] = r.before;
                  d["after"] = r.after;
                  d["result"] = r.resultJson;
                  d["file"] = py::bytes(r.file);
                  d["format"] = r.fileFormat;
              }
              return d;
          },
          py::arg("design_bytes"), py::arg("design_id"), py::arg("format"), py::arg("title"), py::arg("material"),
          py::arg("tilts") = "30:10", py::arg("starts") = 2, py::arg("evaluations") = 0, py::arg("search_size") = 64,
          py::arg("confirm_size") = 256,
          "one design retargeted for a material, as `library retarget` does it: a dict with the gain and the "
          "retargeted file, or with why it was skipped");

    py::class_<library::Library>(m, "Library")
        .def(py::init([](const std::optional<std::string>& path) {
                 // Without a path, the library at DefaultPath is opened.
                 return std::make_unique<library::Library>(path ? std::filesystem::path(*path)
                                                                 : library::Library::DefaultPath());
             }),
             py::arg("path") = py::none())
        .def_property_readonly("path", [](const library::Library& l) { return l.Path().string(); })
        .def("add",
             [](library::Library& l, const std::vector<std::string>& paths, const py::object& progress) {
                 // stop lives on this frame for the whole synchronous import; the progress lambda
                 // points at it.
                 std::atomic<bool> stop{false};
                 library::ImportReport report;
                 {
                     py::gil_scoped_release release;
                     report = library::ImportPaths(l, paths, PythonControl(stop, progress));
                 }
                 py::list failures;
                 // Each failure becomes a dict with its path and message.
                 for (const auto& f : report.failures) failures.append(py::dict(py::arg("path") = f.path,
                                                                                 py::arg("message") = f.message));
                 py::dict d;
                 d["files"] = report.files;
                 d["added"] = report.added;
                 d["known"] = report.known;
                 d["failed"] = report.failed;
                 d["stopped"] = report.stopped;
                 d["failures"] = failures;
                 // PyErr_SetInterrupt simulates SIGINT, so the interrupt swallowed in the progress
                 // check is raised again by Python once this call returns.
                 if (report.stopped) PyErr_SetInterrupt();
                 return d;
             },
             py::arg("paths"), py::arg("progress") = py::none())
        .def("failures",
             [](library::Library& l) {
                 py::list list;
                 for (const auto& f : l.Failures()) list.append(py::dict(py::arg("path") = f.path,
                                                                         py::arg("message") = f.message));
                 return list;
             })
        .def("find",
             [](library::Library& l, const std::string& text, const std::string& shape,
                const std::vector<std::string>& ranges, const std::string& sort, bool descending,
                const std::optional<std::string>& material, const std::string& tilts, int size) {
                 library::FindQuery query;
                 query.text = text;
                 query.shape = shape;
                 // Every range string is parsed before the search, so a bad range raises before
                 // any design is read.
                 for (const std::string& range : ranges) query.ranges.push_back(library::ParseRange(range));
                 query.sort = sort;
                 query.descending = descending;
                 // A figures key is set only when a material is given, and always with fire true.
                 // Figures show up only from rankings made with those settings.
                 if (material) query.figuresKey = library::SettingsKey(RankSettingsOf(*material, tilts, size, true));
                 py::list list;
                 for (const auto& row : library::FindDesigns(l, query)) list.append(DesignDict(l, row));
                 return list;
             },
             py::arg("text") = "", py::arg("shape") = "", py::arg("ranges") = std::vector<std::string>{},
             py::arg("sort") = "title", py::arg("descending") = false, py::arg("material") = py::none(),
             py::arg("tilts") = "", py::arg("size") = 256)
        .def("rank_local",
             [](library::Library& l, const std::string& key, unsigned threads, const py::object& progress) {
                 // The key is parsed first, so a bad key raises before any tracing. threads is
                 // passed on as given, including 0.
                 const library::RankSettings settings = library::SettingsFromKey(key);
                 std::atomic<bool> stop{false};
                 library::RankReport report;
                 {
                     py::gil_scoped_release release;
                     report = library::RankLibrary(l, settings, threads, PythonControl(stop, progress));
                 }
                 py::dict d;
                 d["designs"] = report.designs;
                 d["traced"] = report.traced;
                 d["cached"] = report.cached;
                 d["failed"] = report.failed;
                 d["stopped"] = report.stopped;
                 if (report.stopped) PyErr_SetInterrupt();
                 return d;
             },
             py::arg("settings"), py::arg("threads") = 0, py::arg("progress") = py::none())
        .def("ranking",
             [](library::Library& l, const std::string& key) {
                 py::list list;
                 for (const auto& row : library::Ranking(l, key)) list.append(DesignDict(l, row));
                 return list;
             },
             py::arg("settings"))
        .def("retarget_local",
             [](library::Library& l, const std::string& material, const std::string& tilts, int starts,
                int evaluations, int searchSize, int confirmSize, const py::object& progress) {
                 const library::RetargetSettings settings =
                     RetargetSettingsOf(material, tilts, starts, evaluations, searchSize, confirmSize);
                 std::atomic<bool> stop{false};
                 library::RetargetReport report;
                 {
                     py::gil_scoped_release release;
                     // RetargetDesign is the per-design step, the same one retarget_design calls
                     // for a single design.
                     report = library::RetargetLibrary(l, settings, library::RetargetDesign,
                                                       PythonControl(stop, progress));
                 }
                 py::list skipped;
                 // Each skip pairs a design's title with the reason it was skipped.
                 for (const auto& [title, why] : report.skips)
                     skipped.append(py::dict(py::arg("title") = title, py::arg("why") = why));
                 py::dict d;
                 d["designs"] = report.designs;
                 d["optimised"] = report.optimised;
                 d["already_done"] = report.done;
                 d["skipped"] = skipped;
                 d["stopped"] = report.stopped;
                 if (report.stopped) PyErr_SetInterrupt();
                 return d;
             },
             py::arg("material"), py::arg("tilts") = "30:10", py::arg("starts") = 2, py::arg("evaluations") = 0,
             py::arg("search_size") = 64, py::arg("confirm_size") = 256, py::arg("progress") = py::none())
        .def("retargets",
             [](library::Library& l, const std::string& material) {
                 py::list list;
                 for (const library::Retarget& r : l.Retargets(material)) list.append(RetargetDict(l, r));
                 return list;
             },
             py::arg("material"), "the designs retargeted for a material: the gain and the retargeted file")
        .def("designs_to_retarget",
             [](library::Library& l, const std::string& material) {
                 // Ids already retargeted for the material are collected once. The library's
                 // designs are then filtered in the order Designs returns them.
                 std::set<std::int64_t> done;
                 for (const library::Retarget& r : l.Retargets(material)) done.insert(r.designId);
                 py::list list;
                 for (const library::DesignEntry& e : l.Designs()) {
                     if (done.contains(e.id)) continue;
                     list.append(py::make_tuple(e.id, e.format, e.summary.title));
                 }
                 return list;
             },
             py::arg("material"), "(id, format, title) of the designs not yet retargeted for a material")
        .def("store_retarget",
             [](library::Library& l, std::int64_t id, const std::string& material, const std::string& goal,
                double before, double after, const std::string& result, const py::bytes& file,
                const std::string& format) {
                 // The result must parse as JSON and the design must exist before anything is
                 // stored. The braces fill Retarget in field order: id, material, goal, before,
                 // after, result, file, format.
                 if (!nlohmann::json::accept(result)) throw library::LibraryError("a result that is not JSON: " + result);
                 if (!l.Design(id)) throw library::LibraryError(fmt::format("the library has no design {}", id));
                 l.StoreRetarget({id, material, goal, before, after, result, std::string(file), format});
             },
             py::arg("design_id"), py::arg("material"), py::arg("goal"), py::arg("before"), py::arg("after"),
             py::arg("result"), py::arg("file"), py::arg("format"))
        .def("to_rank", &library::DesignsToRank, py::arg("settings"), "ids of the designs not ranked under settings")
        .def("design_bytes", [](library::Library& l, std::int64_t id) { return py::bytes(l.Bytes(id)); })
        .def("thumbnail_png", [](library::Library& l, std::int64_t id) { return py::bytes(l.Thumbnail(id)); })
        .def("store_figures",
             [](library::Library& l, std::int64_t id, const std::string& key, const std::string& figures,
                const std::string& error) {
                 // The parsed settings are discarded; the call only raises for a bad key. The JSON
                 // check is skipped when an error is given, so a failed design can be stored with
                 // empty figures.
                 library::SettingsFromKey(key);
                 if (error.empty() && !nlohmann::json::accept(figures)) {
                     throw library::LibraryError("figures that are not JSON: " + figures);
                 }
                 l.StoreFigures(id, key, {figures, error});
             },
             py::arg("design_id"), py::arg("settings"), py::arg("figures"), py::arg("error") = "")
        .def("report_html",
             [](library::Library& l, const std::string& key, const std::string& path) {
                 // The output file is opened before the report is built. Then the ranking and the
                 // settings are both taken from the key, and a failed open or write raises
                 // InputError.
                 std::ofstream out(path, std::ios::binary);
                 out << library::RankReportHtml(l, library::Ranking(l, key), library::SettingsFromKey(key));
                 if (!out) throw InputError(fmt::format("cannot write '{}'", path));
             },
             py::arg("settings"), py::arg("path"))
        .def("open",
             [](library::Library& l, std::int64_t id) {
                 // An unknown id raises LibraryError. The stone is named after the design's first
                 // path, or after its title when it has no paths, and it is opened with no tier
                 // edits.
                 const auto entry = l.Design(id);
                 if (!entry) throw library::LibraryError(fmt::format("the library has no design {}", id));
                 return python::PyStone::FromDesignText(l.Bytes(id), entry->paths.empty() ? entry->summary.title
                                                                                             : entry->paths.front());
             },
             py::arg("design_id"), "a library's design as a stone");
}
