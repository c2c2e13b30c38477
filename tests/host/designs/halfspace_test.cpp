// The intersection of half-spaces: boxes and cut boxes whose answer is known,
// random polytopes checked against every property a convex polyhedron has,
// and (on Linux, when Qhull's programs are installed) against qhalf/qconvex.
#include "designs/design_error.hpp"
#include "designs/halfspace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace {

using cutting::host::designs::DesignError;
using cutting::host::designs::IntersectHalfspaces;
using cutting::host::designs::Plane;
using cutting::host::solid::Vec3;

// Each plane keeps the points p with Dot(normal, p) <= distance, so the box spans -x..x, -y..y and
// -z..z. Box(1, 2, 3) is 2 by 4 by 6, volume 48. The planes come in the order +x, -x, +y, -y, +z,
// -z, so index 5 is the -z face.
std::vector<Plane> Box(double x, double y, double z) {
    return {{{1, 0, 0}, x}, {{-1, 0, 0}, x}, {{0, 1, 0}, y}, {{0, -1, 0}, y}, {{0, 0, 1}, z}, {{0, 0, -1}, z}};
}

// Returns the DesignError's message, or an empty string when the planes intersect without one. Any
// other exception leaves the test.
std::string ErrorOf(const std::vector<Plane>& planes) {
    try {
        IntersectHalfspaces(planes);
    } catch (const DesignError& e) {
        return e.what();
    }
    return "";
}

TEST(Halfspace, SixPlanesMakeTheBox) {
    const auto cut = IntersectHalfspaces(Box(1, 2, 3));
    EXPECT_EQ(cut.solid.vertices.size(), 8u);
    EXPECT_EQ(cut.solid.faces.size(), 6u);
    EXPECT_NEAR(cut.solid.volume, 48.0, 1e-12);
    EXPECT_TRUE(cut.solid.closed);
    EXPECT_TRUE(cut.solid.convex);
    EXPECT_TRUE(cut.idlePlanes.empty());
}

TEST(Halfspace, ACornerCutAddsATriangle) {
    auto planes = Box(1, 1, 1);
    const double s = 1.0 / std::sqrt(3.0);
    planes.push_back({{s, s, s}, 2.0 * s});  // x + y + z <= 2: cuts the corner (1,1,1) at 1/3 along each edge
    const auto cut = IntersectHalfspaces(planes);
    EXPECT_EQ(cut.solid.vertices.size(), 10u);
    EXPECT_EQ(cut.solid.faces.size(), 7u);
    // The cut removes a tetrahedron with legs of length 1 from the corner, volume 1/6. Its three
    // new vertices replace the one corner (8 - 1 + 3 = 10), and the cut plane is the seventh face.
    EXPECT_NEAR(cut.solid.volume, 8.0 - 1.0 / 6.0, 1e-12);
}

TEST(Halfspace, PlanesOutsideOrOnAFaceMakeNoFace) {
    auto planes = Box(1, 1, 1);
    planes.push_back({{1, 0, 0}, 5.0});        // outside
    planes.push_back({{1, 0, 0}, 1.0 + 1e-12}); // the +x face again
    const auto cut = IntersectHalfspaces(planes);
    EXPECT_EQ(cut.solid.faces.size(), 6u);
    // Idle planes are listed by their index in the input. Plane 6 lies wholly outside, and plane 7
    // coincides with the +x face within tolerance, so it adds no second face.
    EXPECT_EQ(cut.idlePlanes, (std::vector<int>{6, 7}));
}

TEST(Halfspace, AFarPlaneDoesNotBlurASmallSolid) {
    // The clipping tolerance follows the solid's own size, not the farthest plane.
    auto planes = Box(1e-3, 2e-3, 3e-3);
    planes.push_back({{0, 0, 1}, 1e5});
    const double s = 1.0 / std::sqrt(2.0);
    planes.push_back({{s, s, 0}, 2.5e-3 * s});  // cuts the edge x = 1e-3, y = 2e-3 at 0.5e-3 from it
    const auto cut = IntersectHalfspaces(planes);
    // The box is 2e-3 by 4e-3 by 6e-3, volume 48e-9. The cut x + y <= 2.5e-3 removes a prism with
    // legs 0.5e-3 over the full 6e-3 height. The far plane stays idle, so there are 6 + 1 faces
    // and 8 - 2 + 4 vertices.
    EXPECT_EQ(cut.solid.faces.size(), 7u);
    EXPECT_EQ(cut.solid.vertices.size(), 10u);
    EXPECT_NEAR(cut.solid.volume, 48e-9 - 0.5 * 0.5e-3 * 0.5e-3 * 6e-3, 1e-20);
}

TEST(Halfspace, AMissingPavilionLeavesItOpenBelow) {
    auto planes = Box(1, 1, 1);
    planes.erase(planes.begin() + 5);
    // Without plane 5, the -z face, nothing bounds the solid below, and the message names that
    // direction.
    EXPECT_NE(ErrorOf(planes).find("open towards -z"), std::string::npos) << ErrorOf(planes);
}

TEST(Halfspace, NothingOrAFlatSolidIsAnError) {
    auto planes = Box(1, 1, 1);
    planes.push_back({{1, 0, 0}, -2.0});  // x <= -2
    EXPECT_NE(ErrorOf(planes), "");
    auto flat = Box(1, 1, 1);
    flat[0].distance = -1.0;  // x <= -1 and x >= -1
    EXPECT_NE(ErrorOf(flat), "");
    EXPECT_NE(ErrorOf({}), "");
    EXPECT_NE(ErrorOf({{{0, 0, 1}, std::nan("")}}), "");
    EXPECT_NE(ErrorOf({{{0, 0, 2}, 1.0}}), "");  // not a unit normal
}

// Normalised standard-normal vectors point uniformly over the sphere. At distance 1 every plane
// touches the unit ball, so the intersection always contains it, which the volume check depends
// on.
std::vector<Plane> RandomTangentPlanes(std::mt19937_64& random, int count) {
    std::normal_distribution<double> normal;
    std::vector<Plane> planes;
    for (int i = 0; i < count; ++i) {
        Vec3 n{normal(random), normal(random), normal(random)};
        n = Normalized(n);
        planes.push_back({n, 1.0});
    }
    return planes;
}

// Everything a convex polyhedron from these planes must satisfy.
void ExpectConvexPolyhedron(const std::vector<Plane>& planes) {
    const auto cut = IntersectHalfspaces(planes);
    const auto& s = cut.solid;
    ASSERT_TRUE(s.closed);
    EXPECT_TRUE(s.convex);
    EXPECT_EQ(s.vertices.size() + s.faces.size(), s.edges.size() + 2);  // Euler
    for (const Vec3& v : s.vertices)
        for (const Plane& p : planes) EXPECT_LE(Dot(p.normal, v), p.distance + 1e-9);
    std::set<int> used;
    for (std::size_t f = 0; f < s.faces.size(); ++f) {
        const Plane& p = planes[static_cast<std::size_t>(cut.planeOfFace[f])];
        // planeOfFace gives each face's plane as an input index, and no index may appear twice.
        EXPECT_TRUE(used.insert(cut.planeOfFace[f]).second) << "two faces on one plane";
        for (std::uint32_t v : s.faces[f].loop) EXPECT_NEAR(Dot(p.normal, s.vertices[v]), p.distance, 1e-9);
        EXPECT_GT(Dot(s.faces[f].normal, p.normal), 1.0 - 1e-9);
    }
    // Together with the uniqueness above, this means each input plane is counted once: either as a
    // face's plane or as an idle one.
    EXPECT_EQ(used.size() + cut.idlePlanes.size(), planes.size());
    EXPECT_GT(s.volume, 4.0 / 3.0 * 3.14159265358979 - 1e-9);  // it holds the unit ball
}

TEST(Halfspace, RandomPolytopesAreConvexPolyhedra) {
    std::mt19937_64 random(11);
    for (int count : {8, 20, 60, 200, 1000}) {
        SCOPED_TRACE(count);
        ExpectConvexPolyhedron(RandomTangentPlanes(random, count));
    }
}

TEST(Halfspace, ManyPlanesThroughOnePointMeetThere) {
    // Sixteen facets through the culet point, as a brilliant's pavilion mains.
    std::vector<Plane> planes = Box(1, 1, 1);
    // The -z plane is dropped, and the sixteen facets below close the solid at the culet instead.
    planes.pop_back();
    for (int k = 0; k < 16; ++k) {
        const double a = k * 3.14159265358979323846 / 8.0;
        const Vec3 n = cutting::host::solid::Normalized(Vec3{std::sin(a), std::cos(a), -0.8});
        // Setting the distance to Dot(n, culet) puts every plane through (0, 0, -0.9). The normals
        // turn in steps of pi/8 and share the same downward component.
        planes.push_back({n, Dot(n, {0, 0, -0.9})});
    }
    const auto cut = IntersectHalfspaces(planes);
    int atCulet = 0;
    // Exactly one vertex within 1e-12 of the culet means the sixteen planes meet in a single
    // vertex, not in a cluster of near-duplicates.
    for (const Vec3& v : cut.solid.vertices) atCulet += std::fabs(v.z + 0.9) < 1e-12 && std::hypot(v.x, v.y) < 1e-12;
    EXPECT_EQ(atCulet, 1);
}

#ifndef _WIN32
// The shell's command -v fails for a missing program, so system returns 0 only when both programs
// are found.
bool HaveQhull() { return std::system("command -v qhalf >/dev/null 2>&1 && command -v qconvex >/dev/null 2>&1") == 0; }

TEST(Halfspace, AgreesWithQhull) {
    if (!HaveQhull()) GTEST_SKIP() << "qhalf/qconvex not installed (Debian package qhull-bin)";
    std::mt19937_64 random(7);
    for (int count : {10, 50, 300}) {
        const auto planes = RandomTangentPlanes(random, count);
        const auto cut = IntersectHalfspaces(planes);
        const std::string input = testing::TempDir() + "halfspaces.txt";
        {
            std::ofstream out(input);
            out.precision(17);
            // This is Qhull's halfspace input: dimension 3 with one interior point, the origin,
            // which lies inside every plane since each distance is 1. Then come 4 coefficients per
            // halfspace and the count. Qhull wants normal·x + offset <= 0, hence the negated
            // distance, and 17 digits let each double read back unchanged.
            out << "3 1\n0 0 0\n4\n" << planes.size() << "\n";
            for (const Plane& p : planes) out << p.normal.x << ' ' << p.normal.y << ' ' << p.normal.z << ' ' << -p.distance << "\n";
        }
        // qhalf prints the intersection's vertices (Fp), and qconvex summarises their hull with
        // counts and volume (FA). stderr is captured as well.
        const std::string command = "qhalf Fp < " + input + " | qconvex FA 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
        // Reads the number after the first occurrence of a label. A missing label gives -1, which
        // no count or volume matches.
        const auto number = [&](const std::string& label) {
            const auto at = output.find(label);
            return at == std::string::npos ? -1.0 : std::stod(output.substr(at + label.size()));
        };
        SCOPED_TRACE(output);
        EXPECT_EQ(number("Number of vertices:"), static_cast<double>(cut.solid.vertices.size()));
        EXPECT_EQ(number("Number of facets:"), static_cast<double>(cut.solid.faces.size()));
        EXPECT_NEAR(number("volume:"), cut.solid.volume, 1e-6 * cut.solid.volume);
    }
}
#endif

}  // namespace
