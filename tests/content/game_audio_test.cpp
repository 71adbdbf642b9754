/*
 * Checks the game's sounds at three levels. The clips are first measured sample by sample through
 * a shared peak helper. Scene objects then run in an AudioWorld, whose audio backend records what
 * was played, so clip, mixer, loop flag, volume and pitch can be read back after a step. Finally
 * the music goes through the software mixer, and the rendered samples are compared with the clip's
 * own peak.
 */
#include "content/game_audio.hpp"

#include "backends/mix/software_mixer.hpp"
#include "core/sound_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/camera.hpp"
#include "platform/rigidbody.hpp"
#include "support/audio_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pc::test {
namespace {

float peak(const AudioClip& c) {
    float p = 0;
    for (std::size_t i = 0; i < c.samples.size(); ++i) p = std::max(p, std::abs(c.sample(i)));
    return p;
}

TEST(GameAudio, EverySoundIsAudibleAndWithinRange) {
    const GameAudio& a = game_audio();
    for (const AudioClipPtr& c :
         {a.click, a.enable_panel, a.purchased_successful, a.purchased_failed, a.increase_cash, a.camera_move,
          a.mission_failed, a.mission_complete, a.start, a.chest_collect, a.music_loop, a.wind, a.tyre_squeal,
          a.car_engine, a.crash}) {
        // Fatal on purpose: the checks below dereference the clip.
        ASSERT_TRUE(c && !c->empty());
        EXPECT_GT(peak(*c), 0.1f) << c->name;
        EXPECT_LE(peak(*c), 1.0f) << c->name;
    }
    EXPECT_NEAR(a.music_loop->length_seconds(), 8.0, 0.05);
}

TEST(GameAudio, MusicLoopEndsQuietlySoTheWrapDoesNotClick) {
    const AudioClip& m = *game_audio().music_loop;
    // With both ends under 0.02, the jump from last sample to first stays below 0.04.
    EXPECT_LT(std::abs(m.sample(m.samples.size() - 1)), 0.02f);
    EXPECT_LT(std::abs(m.sample(0)), 0.02f);
}

TEST(GameAudio, TheSoundManagerObjectLoopsMusicThroughTheMusicMixer) {
    AudioWorld a;
    create_sound_manager(a.w.engine);
    a.w.step();
    ASSERT_TRUE(SoundManager::Instance);
    ASSERT_EQ(a.audio.played().size(), 1u);
    EXPECT_EQ(a.audio.played()[0].clip, "MusicLoop");
    EXPECT_EQ(a.audio.played()[0].mixer, "Music");
    EXPECT_TRUE(a.audio.played()[0].loop);
    SoundManager::Instance->PlayClickSoundEffect();
    EXPECT_EQ(a.audio.played().back().clip, "Click");
    EXPECT_EQ(a.audio.played().back().mixer, "SFX");
}

// A car switched on is heard through the effects mixer, fainter the farther it is.
TEST(GameAudio, ACarsEngineIsHeardFromWhereTheCarIs) {
    AudioWorld a;
    GameObject& ear = a.w.spawn("Camera");
    ear.set_tag("MainCamera");
    ear.add_component<Camera>();
    // Spawned inactive so that the first step can show a switched-off car makes no sound.
    GameObject& car = a.w.spawn_inactive("Car");
    add_car_engine_sound(a.w.engine.active_scene(), car);
    car.transform().set_position({0, 0, 10});
    a.w.step();
    EXPECT_TRUE(a.audio.played().empty());
    car.set_active(true);
    a.w.step();
    ASSERT_EQ(a.audio.played().size(), 1u);
    // A reference, not a copy: later steps change the volume in this same record.
    const NullAudio::Played& engine = a.audio.played()[0];
    EXPECT_EQ(engine.mixer, "SFX");
    EXPECT_TRUE(engine.loop);
    const float near = engine.volume;
    EXPECT_GT(near, 0.1f);
    car.transform().set_position({0, 0, 60});
    a.w.step();
    EXPECT_LT(engine.volume, near / 4);
}

// Standing, a car's engine idles low; driving it climbs, and the note follows the car back down.
TEST(GameAudio, ACarsEngineNoteClimbsWithItsSpeed) {
    AudioWorld a;
    GameObject& car = a.w.spawn_inactive("Car");
    auto& body = car.add_component<Rigidbody>();
    // Kinematic, so the speed is the one the test sets rather than the result of forces.
    body.is_kinematic = true;
    add_car_engine_sound(a.w.engine.active_scene(), car);
    car.set_active(true);
    a.w.step();
    ASSERT_EQ(a.audio.played().size(), 1u);
    const NullAudio::Played& engine = a.audio.played()[0];
    // Copied by value, because the record's pitch changes with the next step.
    const float idle = engine.pitch;
    body.set_velocity({0, 0, 12});
    a.w.step();
    const float cruising = engine.pitch;
    body.set_velocity({0, 0, 30});
    a.w.step();
    EXPECT_LT(idle, cruising);
    EXPECT_LT(cruising, engine.pitch);
    EXPECT_GT(engine.pitch, 1.5f * idle);
    body.set_velocity({});
    a.w.step();
    // One step suffices to return to idle, so the note must not lag behind the speed.
    EXPECT_FLOAT_EQ(engine.pitch, idle);
}

TEST(GameAudio, MusicAtTheDefaultVolumeMixesAtAboutAThirdOfItsLevel) {
    SoftwareMixer mixer(44100, 1);
    const GameAudio& a = game_audio();
    a.music_mixer->set_float("MusicVolume", SoundManager::VolumeToDecibels(0.3f));
    mixer.play({a.music_loop, 1.0f, true, a.music_mixer});
    // One second of mono at 44100 Hz.
    std::vector<float> out(44100);
    mixer.render(out.data(), 44100);
    float p = 0;
    for (float s : out) p = std::max(p, std::abs(s));
    // Compares the first second's peak with that of the whole loop: a clip peaking at 0.8 should
    // give 0.19 to 0.29.
    EXPECT_NEAR(p, 0.3f * peak(*a.music_loop), 0.05f);
}

}  // namespace
}  // namespace pc::test
