/*
 * Loads the shipped bike models and checks that they have the parts the ride moves, that damaged
 * copies are refused, and that wheels, fork, lights and rider follow a simulated ride. The ride
 * tests each build their own physics world with a settled bike and rider, set inputs on the
 * controller, step the world and read the resulting transforms. Inputs stay in force until they
 * are changed, so the tests set them back to zero themselves. Rest poses have to be taken before
 * the input or shove whose effect is measured.
 */
#include "backends/gltf/gltf_model_loader.hpp"
#include "content/content_data.hpp"
#include "content/models.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/scene.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "platform/vehicles/motorbike_rig.hpp"
#include "platform/vehicles/rider_pose.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PELLACOURT_SOURCE_DIR) / "assets" / "content";

// Adds up the parts of all nodes; the test takes each part as one draw when it holds a bike to
// twelve.
int parts_of(const Model& m) {
    int n = 0;
    for (const ModelNode& node : m.nodes) n += static_cast<int>(node.parts.size());
    return n;
}

TEST(ShippedBikeModels, EachLoadsWithTheNamedPartsTheRideMoves) {
    const GameContent c = load_content(kShipped);
    ASSERT_TRUE(c.complete());
    // Made before the loader, so that its log is in place for the last check, which wants no line
    // at all from loading the shipped models.
    test::TestWorld w;
    GltfModelLoader loader;
    std::set<std::string> files;
    for (const BikeContent& b : c.bikes) {
        SCOPED_TRACE(b.name);
        ASSERT_FALSE(b.model_file.empty());
        // A set keeps equal names once, so two bikes sharing a model would leave it smaller than
        // the list of bikes.
        files.insert(b.model_file.string());
        ModelPtr m = loader.load(b.model_file.string());
        ASSERT_TRUE(m);
        for (const char* name : {"Body", "Fork", "FrontWheel", "RearWheel", "TailLight"}) {
            int i = m->find(name);
            // Stops the test when the part is missing, because a negative index turned into an
            // unsigned one would reach far outside the nodes.
            ASSERT_GE(i, 0) << name;
            EXPECT_FALSE(m->nodes[static_cast<std::size_t>(i)].parts.empty()) << name;
        }
        // The front wheel turns with the fork.
        EXPECT_EQ(m->nodes[static_cast<std::size_t>(m->find("FrontWheel"))].parent, m->find("Fork"));
        bool paint = false;
        for (const ModelMaterial& mm : m->materials) paint |= mm.name == "Paint";
        EXPECT_TRUE(paint);
        EXPECT_LE(parts_of(*m), 12);  // draws per bike
    }
    EXPECT_EQ(files.size(), c.bikes.size());  // every bike its own model
    EXPECT_TRUE(w.log.lines().empty());
}

// A copy of a shipped model with one fault put in; the loader refuses it with a log line.
struct BrokenModel {
    // Each case has a name, which also names its folder and its test, and a function that edits
    // the parsed document and the binary data in place.
    const char* name;
    std::function<void(nlohmann::json&, std::string& bin)> damage;
};
class BrokenModels : public testing::TestWithParam<BrokenModel> {};

TEST_P(BrokenModels, AreRefusedWithALogLine) {
    test::TestWorld w;
    const fs::path from = fs::path(PELLACOURT_SOURCE_DIR) / "assets" / "models" / "bikes";
    // One folder per case, so cases run at the same time by separate processes do not overwrite
    // each other's files.
    const fs::path dir = fs::temp_directory_path() / ("pellacourt-model-" + std::string(GetParam().name));
    fs::create_directories(dir);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(from / "naked.gltf"));
    std::ifstream bin_in(from / "naked.bin", std::ios::binary);
    std::string bin((std::istreambuf_iterator<char>(bin_in)), std::istreambuf_iterator<char>());
    // The damage is done to the copies in memory; the shipped files are only read.
    GetParam().damage(doc, bin);
    std::ofstream(dir / "naked.gltf") << doc.dump();
    std::ofstream(dir / "naked.bin", std::ios::binary) << bin;
    GltfModelLoader loader;
    EXPECT_FALSE(loader.load((dir / "naked.gltf").string()));
    EXPECT_EQ(w.log.count("cannot be read"), 1);
    EXPECT_FALSE(loader.load((dir / "naked.gltf").string()));  // remembered, not logged twice
    EXPECT_EQ(w.log.count("cannot be read"), 1);
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenModels,
    testing::Values(
        BrokenModel{"short_buffer",
                    [](nlohmann::json& d, std::string& bin) {
                        // The declared length is cut along with the data, so the two still agree.
                        // What is wrong is that views into the second half now reach past the end,
                        // and the loader has to notice that.
                        bin.resize(bin.size() / 2);
                        d["buffers"][0]["byteLength"] = bin.size();
                    }},
        BrokenModel{"index_out_of_range",
                    [](nlohmann::json& d, std::string& bin) {
                        // The first index of the first primitive points past its vertices.
                        int acc = d["meshes"][0]["primitives"][0]["indices"];
                        int view = d["accessors"][acc]["bufferView"];
                        std::size_t at = d["bufferViews"][view]["byteOffset"];
                        // glTF stores numbers with the low byte first, so a 16-bit index becomes
                        // 0x7f7f, or 32639, and a 32-bit one with a zero top byte becomes 8355711.
                        // Three bytes therefore do for either size.
                        bin[at] = bin[at + 1] = bin[at + 2] = '\x7f';
                    }},
        BrokenModel{"not_triangles",
                    [](nlohmann::json& d, std::string&) { d["meshes"][0]["primitives"][0]["mode"] = 1; }},
        BrokenModel{"node_cycle",
                    [](nlohmann::json& d, std::string&) { d["nodes"][2]["children"].push_back(0); }},
        BrokenModel{"not_gltf", [](nlohmann::json& d, std::string&) { d = nlohmann::json::array(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The ridden bike with its shipped model: its parts move with the ride.
struct RiddenModel : test::PhysicsWorld {
    RiddenModel() {
        ground(2000);
        const GameContent c = load_content(kShipped);
        // Spawned inactive so that the controller, rider and model are all attached before the
        // bike comes to life. It is switched on only afterwards and given a second to drop from
        // 0.8 and settle, so the tests start from a bike at rest.
        GameObject& g = spawn_inactive("Bike");
        g.transform().set_position({0, 0.8f, 0});
        bike = &add_motorbike(g, c.bikes[1].tuning);
        GameObject& r = spawn("Rider", &g);
        // Tuning, colour and model must come from the same bike, as a test compares the turning of
        // the model's wheel with the radius in the controller.
        add_bike_model(engine.active_scene(), g, &r, c.bikes[1].colour, c.bikes[1].model_file);
        rider = r.get_component<RiderPose>();
        g.set_active(true);
        run_for(1);
        // Null when the model lacks the node, so the tests check these pointers before using them.
        front = g.find_child("Model/Bike/Fork/FrontWheel");
        fork = g.find_child("Model/Bike/Fork");
    }
    MotorbikeController* bike;
    RiderPose* rider = nullptr;
    GameObject* front = nullptr;
    GameObject* fork = nullptr;
};

TEST(RiddenBikeModel, TheFrontWheelRollsAsFarAsTheBikeGoes) {
    RiddenModel w;
    ASSERT_TRUE(w.front);
    // A light throttle keeps the wheel slow. The angle between two rotations is at most half a
    // turn, so a wheel spinning faster than that per step would be counted short.
    w.bike->forward_input = 0.3f;
    w.run_for(2);
    float turned = 0;
    Quat last = w.front->transform().local_rotation();
    const float from_z = w.bike->transform().position().z;
    for (int i = 0; i < 50; ++i) {
        w.steps(1);
        Quat now = w.front->transform().local_rotation();
        turned += angle(last, now);  // well under half a turn per step
        last = now;
    }
    const float rolled = w.bike->transform().position().z - from_z;
    // Without real travel both sides of the comparison would be zero and it would pass for a bike
    // that never moved.
    ASSERT_GT(rolled, 3);
    // Degrees are turned into radians and multiplied by the radius, which gives the length rolled:
    // with a radius of 0.3, about 955 degrees make 5 metres. Slip and rounding may take up to five
    // per cent.
    EXPECT_NEAR(turned * 3.14159265f / 180 * w.bike->wheel_radius, rolled, rolled * 0.05f);
}

TEST(RiddenBikeModel, TheForkTurnsWithTheBarsAndTheBrakeLightLightsOnTheBrake) {
    RiddenModel w;
    ASSERT_TRUE(w.fork);
    const Quat rest = w.fork->transform().local_rotation();
    const auto* rig = w.bike->game_object().get_component<MotorbikeRig>();
    ASSERT_TRUE(rig);
    w.bike->steer_input = 1;
    // Two steps are enough, so the fork has to follow the bars almost at once.
    w.steps(2);
    EXPECT_GT(angle(rest, w.fork->transform().local_rotation()), 20);
    EXPECT_FALSE(rig->brake_light_lit());
    w.bike->steer_input = 0;
    // The bike is brought up to speed first, so that the reverse input acts as a brake on a bike
    // rolling forward.
    w.bike->forward_input = 1;
    w.run_for(1);
    w.bike->forward_input = 0;
    w.bike->reverse_input = 1;
    w.steps(2);
    EXPECT_TRUE(rig->brake_light_lit());
    auto renderers =
        w.bike->game_object().find_child("Model/Bike/TailLight")->get_components_in_children<MeshRenderer>();
    ASSERT_FALSE(renderers.empty());
    // The brake light is shown by making the lamp's material unlit, so it looks bright whatever
    // light falls on it.
    EXPECT_TRUE(renderers[0]->material->unlit);
}

TEST(RiddenBikeModel, TheRiderPutsAFootDownAtRestAndTucksInAtSpeed) {
    RiddenModel w;
    ASSERT_TRUE(w.rider);
    GameObject& r = w.rider->game_object();
    for (const char* joint :
         {"Torso", "Torso/Head", "LeftLeg", "RightLeg", "Torso/LeftArm", "Torso/RightArm"})
        EXPECT_TRUE(r.find_child(joint)) << joint;
    GameObject* leg = r.find_child("LeftLeg");
    ASSERT_TRUE(leg);
    EXPECT_GT(w.rider->foot_down_amount(), 0.9f);
    // Taken while the foot is on the ground, to measure later how far the leg has swung up.
    const Quat down = leg->transform().local_rotation();
    w.bike->forward_input = 1;
    w.run_for(8);
    EXPECT_LT(w.rider->foot_down_amount(), 0.05f);
    EXPECT_GT(angle(down, leg->transform().local_rotation()), 20);  // the foot came up
    EXPECT_GT(w.rider->tuck_amount(), 0.5f);
    w.bike->forward_input = 0;
    w.bike->reverse_input = 1;
    // Brakes until the bike is nearly still, with a limit of 500 steps so that a bike that never
    // slows cannot hang the test. The input is then released, or the bike might start going
    // backwards.
    for (int i = 0; i < 500 && w.bike->forward_speed() > 0.3f; ++i) w.steps(1);
    w.bike->reverse_input = 0;
    w.run_for(1.5);
    EXPECT_GT(w.rider->foot_down_amount(), 0.9f);
    EXPECT_LT(w.rider->tuck_amount(), 0.2f);
}

// Into a corner the rider looks where the bike is going: the head turns to the side steered
// towards, and back ahead out of it.
TEST(RiddenBikeModel, TheRiderTurnsTheHeadIntoCorners) {
    RiddenModel w;
    GameObject* head = w.rider->game_object().find_child("Torso/Head");
    ASSERT_TRUE(head);
    w.bike->forward_input = 1;
    w.run_for(2);
    // The head's forward direction measured along the bike's right side: 0 is straight ahead,
    // positive is right and negative is left. For a level head 0.3 is about 17 degrees.
    auto looking = [&] { return dot(head->transform().forward(), w.bike->transform().right()); };
    const float ahead = looking();
    EXPECT_NEAR(ahead, 0, 0.05f);
    for (float side : {1.0f, -1.0f}) {
        w.bike->steer_input = side;
        w.steps(2);
        // Multiplying by the side makes a turn the right way positive for both directions, so one
        // check serves left and right.
        EXPECT_GT(looking() * side, 0.3f) << side;
    }
    w.bike->steer_input = 0;
    w.steps(30);
    EXPECT_NEAR(looking(), 0, 0.05f);
}

// Dropped from a metre and a half, the wheels hang down on their springs in the air, are
// pressed up into the bike as it lands (the front one along its fork) and settle where the
// model has them.
TEST(RiddenBikeModel, TheWheelsRideUpAndDownOnTheirSprings) {
    RiddenModel w;
    GameObject* rear = w.bike->game_object().find_child("Model/Bike/RearWheel");
    ASSERT_TRUE(w.front && rear);
    const Vec3 front_rest = w.front->transform().local_position();
    const Vec3 rear_rest = rear->transform().local_position();
    auto* rb = w.bike->game_object().get_component<Rigidbody>();
    // Lifts the settled bike, so the rest positions taken above are those of wheels carrying its
    // weight.
    rb->transform().set_position(w.bike->transform().position() + Vec3{0, 1.5f, 0});
    w.steps(3);
    // The droop checks mean something only while the bike is still in the air.
    ASSERT_FALSE(w.bike->grounded());
    EXPECT_LT(w.front->transform().local_position().y, front_rest.y - 0.05f);
    EXPECT_LT(rear->transform().local_position().y, rear_rest.y - 0.05f);
    float front_up = 0, rear_up = 0;
    for (int i = 0; i < 60; ++i) {
        w.steps(1);
        // Keeps the highest point over all steps, because the step at which the springs are
        // pressed furthest is not known beforehand.
        front_up = std::max(front_up, w.front->transform().local_position().y - front_rest.y);
        rear_up = std::max(rear_up, rear->transform().local_position().y - rear_rest.y);
    }
    EXPECT_GT(front_up, 0.05f);
    EXPECT_GT(rear_up, 0.05f);
    w.run_for(2);
    EXPECT_NEAR(w.front->transform().local_position().y, front_rest.y, 0.01f);
    EXPECT_NEAR(rear->transform().local_position().y, rear_rest.y, 0.01f);
    // The front wheel slides along a sloping fork, so its forward position shifts with the height
    // and has to come back as well.
    EXPECT_NEAR(w.front->transform().local_position().z, front_rest.z, 1e-4f);
}

// The headlight of a ridden bike throws a see-through, unlit beam ahead of it from its lamp.
TEST(RiddenBikeModel, TheHeadlightShinesAheadOfTheLamp) {
    RiddenModel w;
    GameObject* beam = w.bike->game_object().find_child("Model/HeadlightBeam");
    ASSERT_TRUE(beam);
    auto* r = beam->get_component<MeshRenderer>();
    ASSERT_TRUE(r && r->material);
    EXPECT_TRUE(r->material->unlit);
    EXPECT_LT(r->material->color.a, 0.5f);
    const Vec3 tip = beam->transform().local_position();
    EXPECT_GT(tip.z, 0.5f);  // at the front of the bike
    EXPECT_GT(tip.y, -0.4f);
    // The point one unit along the beam's own z axis is taken as its far end, and the transform's
    // scale turns that into a length in the world, which must reach more than five metres ahead.
    const Vec3 far_end = beam->transform().transform_point({0, 0, 1});
    const Vec3 start = beam->transform().position();
    EXPECT_GT(dot(far_end - start, w.bike->transform().forward()), 5);
    EXPECT_LT(far_end.y, start.y);  // dipped onto the road
    EXPECT_TRUE(beam->active_in_hierarchy());

    // On show, without a rider's controller, the beam is off.
    GameObject& shown = w.spawn("ShownBike");
    add_bike_model(w.engine.active_scene(), shown, nullptr, Color::white(),
                   load_content(kShipped).bikes[1].model_file);
    w.steps(1);
    GameObject* shown_beam = shown.find_child("Model/HeadlightBeam");
    ASSERT_TRUE(shown_beam);
    EXPECT_FALSE(shown_beam->active_in_hierarchy());
}

// Ridden into a wall, the rider is thrown off the bike and comes to rest lying on the road
// ahead; when the bike is back on its wheels the rider is back on the seat.
TEST(RiddenBikeModel, TheRiderFallsOffInACrashAndGetsBackOnWhenTheBikeIsUp) {
    RiddenModel w;
    ASSERT_TRUE(w.rider);
    GameObject& r = w.rider->game_object();
    // The rider's place relative to the bike, kept to check that getting back on returns it
    // exactly there.
    const Vec3 seat = r.transform().local_position();
    w.box("Wall", {0, 2, 14}, {12, 4, 0.5f});
    w.bike->forward_input = 1;
    // The speed is set outright, so the crash does not depend on how fast the bike could
    // accelerate before the wall.
    w.bike->game_object().get_component<Rigidbody>()->set_velocity({0, 0, 20});
    float farthest = 0, lowest = 10;
    bool lay_flat = false;
    for (int i = 0; i < 100 && !w.bike->down(); ++i) w.steps(1);
    ASSERT_TRUE(w.bike->down());
    // One step is taken before the first check, so the rider has had time to react to the crash.
    // The step that puts the bike back up ends the loop, and the checks after it see the rider
    // seated again.
    for (w.steps(1); w.bike->down(); w.steps(1)) {
        EXPECT_TRUE(r.active_self());
        ASSERT_TRUE(w.rider->thrown());
        const Vec3 p = r.transform().position();
        farthest = std::max(farthest, (p - w.bike->transform().position()).length());
        lowest = std::min(lowest, p.y);
        // A dot product under 0.3 either way means that the body is within about 17 degrees of
        // lying level; it is enough for this to be so at one step.
        lay_flat = lay_flat || std::abs(dot(r.transform().up(), Vec3::up())) < 0.3f;
        // The wall's far side is its centre at 14 plus half its thickness of 0.5.
        EXPECT_LT(p.z, 14.25f) << "through the wall";
    }
    EXPECT_GT(farthest, 1.0f);
    EXPECT_LT(lowest, 0.4f);
    // Together with the check above it, this wants the rider down at road height but not sunk
    // through the road.
    EXPECT_GT(lowest, 0.0f);
    EXPECT_TRUE(lay_flat);
    EXPECT_FALSE(w.rider->thrown());
    EXPECT_LT((r.transform().local_position() - seat).length(), 1e-4f);
    EXPECT_GT(dot(r.transform().up(), w.bike->transform().up()), 0.9f);
}

}  // namespace
}  // namespace pc
