// The exporters' files, read back byte by byte: counts, orientation, units
// and frames.
#include "export/export_error.hpp"
#include "export/export_file.hpp"
#include "export/mesh_writers.hpp"
#include "export/svg_drawing.hpp"
#include "export/sweep_map.hpp"
#include "fixtures.hpp"
#include "solid/solid.hpp"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace exporter = cutting::host::exporter;
using exporter::Format;
using solid::Vec3;

// Every byte count and vertex check below depends on this solid. kStepCutTriangles and
// kStepCutCorners must agree with the faces that fixtures::StepCut produces.
solid::Solid StepCut() {
    const fixtures::Mesh mesh = fixtures::StepCut();
    return solid::BuildSolid(mesh.faces, mesh.vertices);
}

// 13 faces: an octagon-free mix of 9 quadrilaterals and 4 triangles.
constexpr std::size_t kStepCutTriangles = 9 * 2 + 4;
// Flat-shaded output repeats a vertex once for each face that uses it, so corners are counted per
// face: 9 × 4 + 4 × 3 = 48. The GLB position count and the PLY binary face list both rest on this
// number.
constexpr std::size_t kStepCutCorners = 9 * 4 + 4 * 3;

// The extension match ignores case, as "OVAL.STL" and "x.Svg" show. Only the last extension
// counts, so "x.obj.gz" gives no format, and so do ".gltf" and a bare "obj" with no dot.
TEST(ExportFormat, ChosenByExtension) {
    const std::pair<const char*, std::optional<Format>> cases[] = {
        {"oval.obj", Format::Obj}, {"OVAL.STL", Format::Stl}, {"a/b.ply", Format::Ply},
        {"x.glb", Format::Glb},    {"x.Svg", Format::Svg},    {"x.gltf", std::nullopt},
        {"x.obj.gz", std::nullopt}, {"obj", std::nullopt},
    };
    for (const auto& [path, format] : cases) EXPECT_EQ(exporter::FormatForPath(path), format) << path;
}

// Block(3, 2, 0.5) has 8 vertices and 6 faces, as the counts at the end check. OBJ numbers
// vertices from 1, so the first face reads "f 1 2 3 4", not "f 0 1 2 3".
TEST(Obj, PolygonFacesWithOneBasedIndices) {
    const fixtures::Mesh mesh = fixtures::Block(3, 2, 0.5);
    const std::string obj = exporter::WriteObj(solid::BuildSolid(mesh.faces, mesh.vertices), "Tavolet");
    EXPECT_NE(obj.find("o Tavolet\n"), std::string::npos);
    EXPECT_NE(obj.find("millimetres"), std::string::npos);
    EXPECT_NE(obj.find("\nv -3 2 0.5\n"), std::string::npos);
    EXPECT_NE(obj.find("\nf 1 2 3 4\n"), std::string::npos);
    // The faces stay whole quadrilaterals rather than being split into triangles, so exactly six
    // "f " lines are expected.
    EXPECT_NE(obj.find("\nf 5 8 7 6\n"), std::string::npos);
    std::istringstream lines(obj);
    int vertices = 0, faces = 0;
    // The prefixes include the space, so "vn" or "vt" lines would not be counted as vertices.
    for (std::string line; std::getline(lines, line);) {
        vertices += line.starts_with("v ");
        faces += line.starts_with("f ");
    }
    EXPECT_EQ(vertices, 8);
    EXPECT_EQ(faces, 6);
}

// memcpy is used instead of a pointer cast because STL records are not aligned. For example,
// triangle 1 starts at 84 + 50 = 134, which is not a multiple of 4.
float FloatAt(const std::string& bytes, std::size_t offset) {
    float value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

Vec3 Vec3At(const std::string& bytes, std::size_t offset) {
    return {FloatAt(bytes, offset), FloatAt(bytes, offset + 4), FloatAt(bytes, offset + 8)};
}

// Binary STL layout: an 80-byte header, then a uint32 count at offset 80, then 50 bytes per
// triangle (normal 12, three corners 36, attribute 2). With 22 triangles that is 84 + 1100 = 1184
// bytes.
TEST(Stl, TrianglesWindWithTheirOutwardNormals) {
    const solid::Solid s = StepCut();
    const std::string stl = exporter::WriteStl(s, "Step");
    ASSERT_EQ(stl.size(), 84 + 50 * kStepCutTriangles);
    EXPECT_FALSE(stl.starts_with("solid"));  // would read as ASCII STL
    EXPECT_NE(stl.substr(0, 80).find("millimetres"), std::string::npos);
    std::uint32_t count;
    std::memcpy(&count, stl.data() + 80, 4);
    EXPECT_EQ(count, kStepCutTriangles);
    // The facing check compares each normal with the direction from the bounding box's centre to a
    // corner. A positive dot product means the face points away from the centre.
    const Vec3 centre = 0.5 * (s.bounds.min + s.bounds.max);
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t at = 84 + 50 * t;
        const Vec3 normal = Vec3At(stl, at);
        const Vec3 a = Vec3At(stl, at + 12), b = Vec3At(stl, at + 24), c = Vec3At(stl, at + 36);
        // This is the right-hand-rule normal of the corners as stored. A dot product above 0.9999
        // between unit vectors means the two directions are within about 0.8 degrees of each
        // other.
        const Vec3 winding = solid::Normalized(solid::Cross(b - a, c - a));
        EXPECT_GT(solid::Dot(winding, normal), 0.9999) << "triangle " << t;
        EXPECT_GT(solid::Dot(normal, a - centre), 0.0) << "triangle " << t << " faces inward";
    }
}

// Both encodings must declare the same 13 vertices and 13 faces. The faces keep their polygons
// rather than being split into triangles.
TEST(Ply, AsciiAndBinaryCarryTheSamePolygons) {
    const solid::Solid s = StepCut();
    const std::string ascii = exporter::WritePly(s, "Step", exporter::PlyEncoding::Ascii);
    const std::string binary = exporter::WritePly(s, "Step", exporter::PlyEncoding::BinaryLittleEndian);
    for (const std::string* ply : {&ascii, &binary}) {
        EXPECT_NE(ply->find("element vertex 13\n"), std::string::npos);
        EXPECT_NE(ply->find("element face 13\n"), std::string::npos);
    }
    EXPECT_NE(ascii.find("format ascii 1.0\n"), std::string::npos);
    EXPECT_NE(ascii.find("end_header\n-3 -2.5 1.2\n"), std::string::npos);
    // Each face line starts with its corner count (4 here) and then gives zero-based vertex
    // indices.
    EXPECT_NE(ascii.find("\n4 0 4 5 1\n"), std::string::npos);

    // The binary body starts right after the header's terminating line.
    const std::size_t header = binary.find("end_header\n") + std::strlen("end_header\n");
    // The expected size fixes the field types. 13 vertices × 3 doubles × 8 bytes = 312, then 13
    // one-byte list counts, then 48 corners × 4-byte indices = 192, for 517 bytes after the
    // header.
    EXPECT_EQ(binary.size(), header + 13 * 3 * 8 + 13 + 4 * kStepCutCorners);
    double firstX;
    // The first double is the first vertex's x, the same -3 that the ASCII body starts with.
    std::memcpy(&firstX, binary.data() + header, 8);
    EXPECT_EQ(firstX, -3.0);
}

TEST(Glb, FlatShadedInMetresWithYUp) {
    const solid::Solid s = StepCut();
    const std::string glb = exporter::WriteGlb(s, "Step");

    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning,
                                            reinterpret_cast<const unsigned char*>(glb.data()),
                                            static_cast<unsigned>(glb.size())))
        << error;
    EXPECT_TRUE(warning.empty()) << warning;
    ASSERT_EQ(model.meshes.size(), 1u);
    const tinygltf::Primitive& primitive = model.meshes[0].primitives.at(0);
    const tinygltf::Accessor& positions = model.accessors[primitive.attributes.at("POSITION")];
    const tinygltf::Accessor& normals = model.accessors[primitive.attributes.at("NORMAL")];
    const tinygltf::Accessor& indices = model.accessors[primitive.indices];
    // Flat shading gives one position per face corner (48). The indices count 3 × 22 = 66.
    EXPECT_EQ(positions.count, kStepCutCorners);
    EXPECT_EQ(indices.count, 3 * kStepCutTriangles);

    // x stays, the stone's z (up) becomes y, its y becomes -z; mm to m.
    const std::vector<double> min{-0.005, -0.0042, -0.004}, max{0.005, 0.0012, 0.004};
    // For example, the stone's z runs from -4.2 mm to 1.2 mm and becomes glTF y from -0.0042 m to
    // 0.0012 m. Its y of ±4 mm becomes z of ∓0.004 m.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(positions.minValues.at(k), min[k], 1e-9) << k;
        EXPECT_NEAR(positions.maxValues.at(k), max[k], 1e-9) << k;
    }

    // The element data starts at the buffer's data plus the buffer view's offset plus the
    // accessor's offset. The loop below reads the elements as consecutive, with no stride.
    const auto data = [&](const tinygltf::Accessor& a) {
        const tinygltf::BufferView& view = model.bufferViews[a.bufferView];
        return model.buffers[view.buffer].data.data() + view.byteOffset + a.byteOffset;
    };
    const auto* p = reinterpret_cast<const float*>(data(positions));
    const auto* n = reinterpret_cast<const float*>(data(normals));
    const auto* index = reinterpret_cast<const std::uint16_t*>(data(indices));
    // The index pointer is read as uint16, so the component type must match. 48 corners fit easily
    // in 16 bits.
    ASSERT_EQ(indices.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    const auto at = [](const float* v, std::size_t i) { return Vec3{v[3 * i], v[3 * i + 1], v[3 * i + 2]}; };
    for (std::size_t t = 0; t < kStepCutTriangles; ++t) {
        const std::size_t i0 = index[3 * t], i1 = index[3 * t + 1], i2 = index[3 * t + 2];
        const Vec3 winding = solid::Normalized(solid::Cross(at(p, i1) - at(p, i0), at(p, i2) - at(p, i0)));
        // Counterclockwise front faces: the winding agrees with the normals,
        // and all three corners carry the same (face) normal.
        EXPECT_GT(solid::Dot(winding, at(n, i0)), 0.999) << "triangle " << t;
        // Exact equality holds because flat shading copies one face normal to all three corners,
        // rather than computing a normal per corner.
        EXPECT_EQ(at(n, i0), at(n, i1));
        EXPECT_EQ(at(n, i0), at(n, i2));
    }
}

// The title contains <, > and &, which must appear as entities in the drawing. The dimensions are
// the extents to two decimals: x 10 mm, y 8 mm, and z 1.2 − (−4.2) = 5.4 mm.
TEST(Svg, DrawsThreeViewsWithTheMainDimensions) {
    const std::string svg = exporter::DrawSvg(StepCut(), {"Step <cut> & co", {"note"}});
    for (const char* expected : {">10.00 mm<", ">8.00 mm<", ">5.40 mm<", ">TOP<", ">SIDE<", ">BOTTOM<",
                                 ">Step &lt;cut&gt; &amp; co<", ">note<"}) {
        EXPECT_NE(svg.find(expected), std::string::npos) << expected;
    }
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

// Each test gets its own folder, named from the run's random seed and the test name. remove_all
// before creation clears anything left by an earlier run.
class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("export_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(AtomicWrite, ReplacesAnExistingFile) {
    const auto path = dir_ / "stone.obj";
    std::ofstream(path) << "old";
    exporter::WriteFileAtomically(path, "new content");
    std::ifstream in(path);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "new content");
    // Exactly one entry remains in the folder: the replaced file, with no temporary file beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(AtomicWrite, LeavesNothingWhenTheFolderIsMissing) {
    const auto path = dir_ / "missing" / "stone.obj";
    // The write fails with ExportError and leaves the folder empty, with no partial or temporary
    // file.
    EXPECT_THROW(exporter::WriteFileAtomically(path, "content"), exporter::ExportError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

}  // namespace

// Every line of a shaded sweep map's legend fits beside the map, for the
// longest figure name and unit: at most as many characters as the column
// holds at the legend's 12.5 px, about 0.6 em a character.
TEST(SweepSvg, TheLegendOfALongFigureAndUnitFitsItsColumn) {
    using namespace cutting::host::exporter;
    SweepMap map;
    map.title = "Fixture";
    map.x = {"crown-angle", "Crown angle", "deg", {30.0, 36.0}};
    map.y = {"pavilion-angle", "Pavilion angle", "deg", {40.0, 42.0}};
    map.cells.assign(4, CellState::Accepted);
    map.shade = SweepMapShade{"scintillation", "flashes/deg/cm2", {0.7, 2.0, 5.0, 6.9}};
    const std::string svg = DrawSweepSvg(map);
    // This reads the first width attribute, which is the root element's. stod stops at the closing
    // quote.
    const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
    std::size_t lines = 0;
    // For each legend element, the x comes from the "<text x=" that opens it, and the text is what
    // lies between the next '>' and "</text>".
    for (std::size_t at = svg.find("class=\"legend\""); at != std::string::npos;
         at = svg.find("class=\"legend\"", at + 1)) {
        const std::size_t open = svg.rfind("<text x=\"", at);
        const double x = std::stod(svg.substr(open + 9));
        const std::size_t begin = svg.find('>', at) + 1;
        const std::string text = svg.substr(begin, svg.find("</text>", begin) - begin);
        // At 0.6 × 12.5 = 7.5 px per character, a 20-character line starting at x needs x + 150 to
        // be no more than width.
        EXPECT_LE(x + 0.6 * 12.5 * static_cast<double>(text.size()), width) << text;
        ++lines;
    }
    EXPECT_GE(lines, 3u);  // the title's words, figure and unit at least
}
