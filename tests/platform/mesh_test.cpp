/*
 * Checks how OBJ text becomes a mesh and how the built-in shapes are wound. The parser cases are
 * tables of text with the expected counts, or with a fragment of the expected error. Facing is
 * worked out from triangle winding in expect_outward, which the primitives and the shipped model
 * both go through. A failed file load returns null and gives its reason in the log, so that test
 * reads the log of a TestWorld.
 */
#include "platform/mesh.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pc {
namespace {

struct ObjCase {
    const char* name;
    const char* text;
    // Expected after parsing; indices come three to a triangle.
    std::size_t vertices, indices;
};

class ObjParse : public ::testing::TestWithParam<ObjCase> {};

TEST_P(ObjParse, FacesBecomeTriangles) {
    std::string error;
    MeshPtr m = meshes::parse_obj(GetParam().text, error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->vertices.size(), GetParam().vertices);
    EXPECT_EQ(m->indices.size(), GetParam().indices);
    EXPECT_TRUE(m->valid());
}

// A quad's four corners fan into two triangles, so 4 vertices give 6 indices. Negative indices
// count back from the newest vertex: with three read, -3 is the first. The last case mixes the
// corner forms v/vt, v/vt/vn and v//vn with CRLF line ends and statements that add no geometry.
INSTANTIATE_TEST_SUITE_P(
    Forms, ObjParse,
    ::testing::Values(ObjCase{"Triangle", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 3, 3},
                      ObjCase{"QuadIsFanned", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4", 4, 6},
                      ObjCase{"NegativeIndices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n", 3, 3},
                      ObjCase{"AllSlashForms",
                              "# c\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvn 0 0 1\r\n"
                              "o part\r\nusemtl x\r\nf 1/1 2/1/1 3//1\r\n",
                              3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadObj {
    const char* name;
    const char* text;
    const char* why;
};

class ObjReject : public ::testing::TestWithParam<BadObj> {};

TEST_P(ObjReject, MalformedInputIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(meshes::parse_obj(GetParam().text, error));
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

// OBJ counts vertices from 1, so 0 is refused just like 3 in a file with two vertices.
INSTANTIATE_TEST_SUITE_P(
    Faults, ObjReject,
    ::testing::Values(BadObj{"IndexPastTheEnd", "v 0 0 0\nv 1 0 0\nf 1 2 3\n",
                             "line 3: a face index is out of range"},
                      BadObj{"ZeroIndex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "out of range"},
                      BadObj{"NotANumber", "v 0 zero 0\n", "line 1: a vertex needs three numbers"},
                      BadObj{"TwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "at least three corners"},
                      BadObj{"NoFaces", "v 0 0 0\n", "no faces"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, FlatNormalsAreMadeWhenTheFileHasNone) {
    std::string error;
    // The edges from the first corner are (0,0,1) and (1,0,0); their cross product is (0,1,0), so
    // this winding must give an upward normal.
    MeshPtr m = meshes::parse_obj("v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n", error);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vertices[0].normal, Vec3::up());
}

// Every triangle of a convex mesh faces away from a point inside it.
void expect_outward(const Mesh& m, Vec3 inside) {
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        Vec3 n = cross(b.position - a.position, c.position - a.position);
        if (n.sqr_length() < 1e-12f) continue;  // the sphere's poles
        Vec3 centre = (a.position + b.position + c.position) / 3;
        // ASSERT leaves just this helper: the first inward triangle ends the check of this mesh,
        // and the calling test goes on.
        ASSERT_GT(dot(n, centre - inside), 0) << "triangle " << i / 3 << " faces inwards";
    }
}

TEST(Mesh, PrimitivesHaveOutwardNormalsAndUnitBounds) {
    for (const MeshPtr& m : {meshes::box(), meshes::sphere(), meshes::cylinder()}) {
        ASSERT_TRUE(m->valid());
        EXPECT_NEAR(m->bounds_min.y, -0.5f, 1e-5f);
        EXPECT_NEAR(m->bounds_max.y, 0.5f, 1e-5f);
        expect_outward(*m, {});
    }
}

TEST(Mesh, LoadingAMissingOrBrokenFileLogsAndReturnsNull) {
    test::TestWorld w;
    EXPECT_FALSE(meshes::load_obj_file("no/such/model.obj"));
    EXPECT_TRUE(w.log.contains("mesh: cannot read no/such/model.obj"));
    auto path = std::filesystem::temp_directory_path() / "pellacourt_broken.obj";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the load reads it.
    std::ofstream(path) << "v 1 2\n";
    EXPECT_FALSE(meshes::load_obj_file(path.string()));
    EXPECT_TRUE(w.log.contains("is not a usable OBJ model (line 1: a vertex needs three numbers)"));
    std::filesystem::remove(path);
}

TEST(Mesh, TheShippedModelsLoad) {
    struct Model {
        const char* name;
        Vec3 inside;  // a point inside every convex part
    };
    // One point can serve a model of several parts as long as it lies in each of them; seen from a
    // point outside a part, some of its faces would seem to look inwards.
    for (auto [name, inside] : {Model{"traffic_cone.obj", {0, 0.02f, 0}}}) {
        MeshPtr m = meshes::load_obj_file(std::string(PELLACOURT_SOURCE_DIR) + "/assets/models/" + name);
        ASSERT_TRUE(m) << name;
        EXPECT_TRUE(m->valid());
        expect_outward(*m, inside);
    }
}

}  // namespace
}  // namespace pc
