#include "content/city/city_scene.hpp"

#include "content/content_data.hpp"
#include "platform/collider.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/scene.hpp"
#include "support/test_world.hpp"
#include "world/item_activator.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace pc {
namespace {

const std::filesystem::path kContent = std::filesystem::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// Each object of a built city as a line: its path, where it stands, what it draws and collides with.
std::vector<std::string> describe(Scene& s) {
    std::vector<std::string> out;
    for (GameObject* g : s.all_objects()) {
        const Vec3 p = g->transform().position();
        std::string line =
            g->name() + " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
        if (auto* r = g->get_component<MeshRenderer>())
            line += " mesh " + std::to_string(r->mesh ? r->mesh->indices.size() : 0) + " " +
                    (r->material ? r->material->name : "");
        if (auto* c = g->get_component<MeshCollider>())
            line += " solid " + std::to_string(c->mesh ? c->mesh->indices.size() : 0);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> build(const CityPlan& plan) {
    test::TestWorld w;
    auto& activator = w.spawn("ItemActivator").add_component<ItemActivator>();
    build_city_scene(w.engine.active_scene(), w.spawn("City"), plan, generated_city(plan), activator);
    return describe(w.engine.active_scene());
}

// The meshes made ahead on a worker are the ones a build on the spot makes, and a build takes
// them only once: the next one shapes its own again.
TEST(CityScene, ACityPreparedOnAWorkerBuildsAsOneBuiltOnTheSpot) {
    const GameContent content = load_content(kContent);
    ASSERT_TRUE(content.city.plan.has_value());
    const CityPlan& plan = *content.city.plan;
    const std::vector<std::string> on_the_spot = build(plan);
    ASSERT_GT(on_the_spot.size(), 100u);

    std::thread worker([&] { prepare_city(plan); });
    worker.join();
    EXPECT_EQ(build(plan), on_the_spot);
    EXPECT_EQ(build(plan), on_the_spot);
}

}  // namespace
}  // namespace pc
