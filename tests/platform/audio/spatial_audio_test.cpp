#include "platform/audio/spatial_audio.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "support/audio_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// A listening camera at the origin looking along +z and a looping source placed about it.
struct SpatialAudioTest : ::testing::Test {
    AudioWorld a;
    GameObject& ear = a.w.spawn("Camera");
    GameObject& car = a.w.spawn_inactive("Car");
    SpatialAudio* spatial = nullptr;

    void SetUp() override {
        ear.set_tag("MainCamera");
        ear.add_component<Camera>();
        auto& s = car.add_component<AudioSource>();
        s.clip = test_clip("engine", 1.0);
        s.loop = true;
        s.play_on_awake = true;
        spatial = &car.add_component<SpatialAudio>();
        spatial->volume = 0.8f;
        spatial->near_distance = 5;
        spatial->far_distance = 100;
    }
    const NullAudio::Played& heard() { return a.audio.played().back(); }
    void at(Vec3 p) {
        car.transform().set_position(p);
        a.w.step(1);
    }
};

TEST_F(SpatialAudioTest, FarOffIsQuieterAndASideIsPannedToIt) {
    car.transform().set_position({0, 0, 4});
    car.set_active(true);
    ASSERT_EQ(a.audio.played().size(), 1u);
    EXPECT_NEAR(heard().volume, 0.8f, 1e-4f);  // within the near circle, from the start
    EXPECT_NEAR(heard().pan, 0, 1e-4f);        // dead ahead
    struct Case {
        Vec3 where;
        float volume, pan;
    };
    for (const Case& c : {Case{{20, 0, 0}, 0.8f * 5 / 20, 0.8f}, Case{{-20, 0, 0}, 0.8f * 5 / 20, -0.8f},
                          Case{{0, 0, -40}, 0.8f * 5 / 40, 0}, Case{{0, 0, 90}, 0.8f * 5 / 90 * 0.5f, 0},
                          Case{{0, 0, 120}, 0, 0}}) {
        at(c.where);
        at(c.where);  // standing still: no Doppler left to settle
        EXPECT_NEAR(heard().volume, c.volume, 1e-3f) << c.where.x << " " << c.where.z;
        EXPECT_NEAR(heard().pan, c.pan, 1e-3f) << c.where.x << " " << c.where.z;
    }
    // Turning the head turns the sides.
    at({20, 0, 0});
    ear.transform().set_rotation(Quat::euler(0, 180, 0));
    a.w.step(1);
    EXPECT_NEAR(heard().pan, -0.8f, 1e-3f);
}

// Driving past, the note is higher coming and lower going, by about what the speed gives.
TEST_F(SpatialAudioTest, APassingSourceDropsInPitch) {
    car.transform().set_position({3, 0, 60});
    car.set_active(true);
    const float speed = 25;      // m/s
    const float dt = 1.0f / 60;  // the world's step
    float coming = 0, going = 0;
    for (float z = 60; z > -60; z -= speed * dt) {
        at({3, 0, z});
        if (z > 30 && z < 35) coming = heard().pitch;
        if (z < -30 && z > -35) going = heard().pitch;
    }
    EXPECT_NEAR(coming, 343 / (343 - speed), 0.01f);
    EXPECT_NEAR(going, 343 / (343 + speed), 0.01f);

    spatial->doppler = 0;
    at({3, 0, 0});
    at({3, 0, -10});
    EXPECT_FLOAT_EQ(heard().pitch, 1);
}

// The ear follows the main camera: when another camera takes the tag, the sound is placed
// about that one from the next frame.
TEST_F(SpatialAudioTest, ANewMainCameraIsTheNewEar) {
    car.transform().set_position({20, 0, 0});
    car.set_active(true);
    a.w.step(1);
    EXPECT_NEAR(heard().pan, 0.8f, 1e-3f);
    GameObject& other = a.w.spawn("OtherCamera");
    other.add_component<Camera>();
    other.transform().set_position({40, 0, 0});
    ear.set_tag("Untagged");
    other.set_tag("MainCamera");
    a.w.step(1);
    EXPECT_NEAR(heard().pan, -0.8f, 1e-3f);
    other.set_active(false);
    ear.set_tag("MainCamera");
    a.w.step(1);
    EXPECT_NEAR(heard().pan, 0.8f, 1e-3f);
}

}  // namespace
}  // namespace pc::test
