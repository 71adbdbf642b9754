/*
 * Tests how damage lowers health at once while the bar follows over time, and when death is
 * announced. HealthWorld wires a HealthManager to a bar, an optional label and a death counter,
 * and its tests call ApplyDamage directly. RamWorld uses simulated collisions instead, where the
 * bike's impact on the car has to reach the health. The bar runs at half its length per second, so
 * waiting times follow from the distance it has to cover.
 */
#include "gameplay/health_manager.hpp"

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/vehicles/car_controller.hpp"
#include "platform/vehicles/motorbike_controller.hpp"
#include "support/physics_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

struct HealthWorld : test::TestWorld {
    explicit HealthWorld(bool label = true) {
        bar = &spawn("HealthBar").add_component<Image>();
        if (label) text = &spawn("HealthPercentageText").add_component<Text>();
        // Kept inactive until the fields and the death handler are set, so enabling already finds
        // them.
        GameObject& g = spawn_inactive("AICar");
        health = &g.add_component<HealthManager>();
        health->HealthBar = bar;
        health->HealthPercentageText = text;
        health->OnDeath.add("Scene.Death", [this] { ++deaths; });
        g.set_active(true);
        step();
    }
    // Keeps the lines that start with this exact spelling; rfind from position 0 can match at the
    // start alone. The prefix must stay as the routine writes it.
    [[nodiscard]] std::vector<std::string> routine_log() const {
        std::vector<std::string> out;
        for (auto& l : log.lines())
            if (l.text.rfind("Corontine", 0) == 0) out.push_back(l.text);
        return out;
    }
    Image* bar;
    Text* text = nullptr;
    HealthManager* health;
    int deaths = 0;
};

TEST(HealthManager, DamageRunsTheBarDownInHalfASecondPerHalfBarAndLogsEachStep) {
    HealthWorld w;
    w.health->ApplyDamage(25);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 75);
    // A quarter of the bar takes 0.5 s: after 0.45 s it stands near 0.775, and by 0.55 s it has
    // arrived at 0.75.
    w.run_for(0.45);
    EXPECT_GT(w.bar->fill_amount(), 0.75f);
    w.run_for(0.1);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 0.75f);
    EXPECT_TRUE(w.text->text == "75%" || w.text->text == "74%") << w.text->text;
    auto lines = w.routine_log();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Corontine started");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], i % 2 ? "Corontine continue" : "Corontine Ended") << i;
    EXPECT_EQ(lines.back(), "Corontine Ended");
    w.run_for(0.5);
    EXPECT_EQ(w.routine_log().size(), lines.size());  // it has ended
    EXPECT_EQ(w.deaths, 0);
}

TEST(HealthManager, DamageBeyondHealthKillsOnceAndDrainsTheBarInTwoSeconds) {
    HealthWorld w;
    w.health->ApplyDamage(150);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 0);
    EXPECT_EQ(w.deaths, 1);
    // Health is cut to 0 and death raised on the hit itself. The full bar then needs 2 s, so 1.9 s
    // still shows a remainder and 2.1 s none.
    w.run_for(1.9);
    EXPECT_GT(w.bar->fill_amount(), 0);
    w.run_for(0.2);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 0);
    EXPECT_EQ(w.deaths, 1);
}

TEST(HealthManager, EveryHitAtZeroRaisesDeathAgain) {
    HealthWorld w;
    w.health->ApplyDamage(150);
    w.health->ApplyDamage(1);
    // Even damage of 0 raises the event while health is 0, so a listener must cope with repeated
    // calls.
    w.health->ApplyDamage(0);
    EXPECT_EQ(w.deaths, 3);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 0);
}

TEST(HealthManager, QuickHitsRunTheBarOnAtOneSpeedToTheNewestHealth) {
    HealthWorld w;
    w.health->ApplyDamage(20);
    w.run_for(0.25);
    w.health->ApplyDamage(20);
    // The bar is near 0.875 here, on its way to 0.8. The new target is 0.6, and 0.35 s more at 0.5
    // per second brings it to about 0.7.
    float at_second_hit = w.bar->fill_amount();
    w.run_for(0.35);
    // Neither held at 0.8 by the first animation nor run at double speed by two.
    EXPECT_NEAR(w.bar->fill_amount(), at_second_hit - 0.5f * 0.35f, 0.02f);
    w.run_for(1);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 0.6f);
    auto n = w.routine_log().size();
    w.run_for(0.5);
    EXPECT_EQ(w.routine_log().size(), n);
}

TEST(HealthManager, ReenablingRestoresFullHealthAndBarAtOnce) {
    HealthWorld w;
    w.health->ApplyDamage(60);
    w.run_for(0.3);
    // Disabled halfway through the run; if the old run went on, the bar would leave 1 again during
    // the last wait.
    w.health->game_object().set_active(false);
    w.health->game_object().set_active(true);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 100);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 1);
    EXPECT_EQ(w.text->text, "100%");
    w.run_for(0.5);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 1);
}

TEST(HealthManager, OnDeathFunctionRaisesDeathWithoutTouchingHealth) {
    HealthWorld w;
    w.health->OnDeathFunction();
    EXPECT_EQ(w.deaths, 1);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 100);
}

TEST(HealthManager, WithoutALabelTheBarStillRuns) {
    HealthWorld w(false);
    w.health->ApplyDamage(50);
    w.run_for(1.2);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 0.5f);
}

// The AI car of a follow mission, rammed by the player's bike on a real physics world.
struct RamWorld : test::PhysicsWorld {
    explicit RamWorld(bool health_on_parent = false) {
        ground();
        bar = &spawn("HealthBar").add_component<Image>();
        // With health_on_parent the car is a child of the object that has the health; otherwise
        // root and car_obj are the same object.
        GameObject& root = spawn_inactive(health_on_parent ? "Convoy" : "AICar");
        GameObject& car_obj = health_on_parent ? spawn("AICar", &root) : root;
        car = &add_car(car_obj);
        health = &root.add_component<HealthManager>();
        health->HealthBar = bar;
        health->OnDeath.add("Scene.Death", [this] { ++deaths; });
        root.set_active(true);
        car_obj.transform().set_position({0, 0.7f, 0});
        bike = &spawn_inactive("Bike");
        add_motorbike(*bike);
        bike->set_active(true);
        auto& l = spawn("Listener").add_component<test::TriggerLog>();
        car->on_collision_damage.connect(l, [this](Collider&, float impact) { blows.push_back(impact); });
        run_for(0.5);
    }
    void ram(GameObject& with, float speed) {
        auto* crb = car->get_component<Rigidbody>();
        // Pose and speeds of the car are reset, so repeated rams start alike. The rammer starts 12
        // m away, turned towards it; at 18 m/s it arrives after about 0.7 s, which leaves about
        // 0.8 s for the bar to catch up.
        car->transform().set_position({0, 0.65f, 0});
        car->transform().set_rotation({});
        crb->set_velocity({});
        crb->set_angular_velocity({});
        with.transform().set_position({-12, 0.7f, 0});
        with.transform().set_euler_angles({0, 90, 0});
        with.get_component<Rigidbody>()->set_velocity({speed, 0, 0});
        run_for(1.5);
    }
    Image* bar;
    CarController* car;
    HealthManager* health;
    GameObject* bike;
    std::vector<float> blows;
    int deaths = 0;
};

TEST(HealthManager, RammingTheCarWithTheBikeTakesHalfTheImpactAndLowersTheBar) {
    RamWorld w;
    w.ram(*w.bike, 18);
    ASSERT_EQ(w.blows.size(), 1u);
    // Half the recorded impact is lost: a blow of 30 would leave 85.
    EXPECT_NEAR(w.health->currentHealth, 100 - w.blows[0] / 2, 1e-3f);
    EXPECT_LT(w.health->currentHealth, 90);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), w.health->currentHealth / 100);
}

TEST(HealthManager, RammingUntilHealthIsGoneRaisesTheDeathEvent) {
    RamWorld w;
    // Stops at zero health, since a further hit would raise death again; the limit of 12 ends the
    // loop should no damage arrive.
    for (int i = 0; i < 12 && w.health->currentHealth > 0; ++i) w.ram(*w.bike, 20);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 0);
    EXPECT_EQ(w.deaths, 1);
    w.run_for(2.5);
    EXPECT_FLOAT_EQ(w.bar->fill_amount(), 0);
}

TEST(HealthManager, AHealthOnAnAncestorOfTheCarTakesTheBlows) {
    RamWorld w(true);
    w.ram(*w.bike, 18);
    ASSERT_EQ(w.blows.size(), 1u);
    EXPECT_NEAR(w.health->currentHealth, 100 - w.blows[0] / 2, 1e-3f);
}

TEST(HealthManager, ACrateRammingTheCarDentsItButCostsNoHealth) {
    RamWorld w;
    w.bike->set_active(false);
    GameObject& crate = w.spawn_inactive("Crate");
    crate.add_component<BoxCollider>().size = {1, 1, 1};
    auto& rb = crate.add_component<Rigidbody>();
    rb.mass = 300;
    rb.collision_detection = CollisionDetection::Continuous;
    crate.set_active(true);
    w.ram(crate, 18);
    // The blow is reported but costs no health, so what hit the car matters, not just how hard.
    EXPECT_EQ(w.blows.size(), 1u);
    EXPECT_FLOAT_EQ(w.health->currentHealth, 100);
}

}  // namespace
}  // namespace pc
