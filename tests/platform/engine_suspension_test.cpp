/*
 * Suspends and resumes the engine and checks what stops, what keeps running and what catches up.
 * Component callbacks, invokes, coroutines, posted work and scene loads wait for resume, while
 * real time and system frames go on. Suspensions nest, so the game runs again once each has been
 * matched by a resume.
 */
#include "platform/system.hpp"
#include "platform/ui/button.hpp"
#include "support/recording_audio_pause.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

// Counts the callbacks the engine makes. The Tick method is bound by name in the constructor so
// that invoke can find it.
class Counter final : public Component {
public:
    static constexpr std::string_view kTick = "Tick";
    Counter() {
        bind_method(kTick, [this] { ++ticks; });
    }
    int updates = 0, late = 0, fixed = 0, ticks = 0;
    bool started = false;

private:
    void start() override { started = true; }
    void update() override { ++updates; }
    void late_update() override { ++late; }
    void fixed_update() override { ++fixed; }
};

class FrameSystem final : public System {
public:
    int begins = 0, renders = 0;
    void begin_frame(Engine&) override { ++begins; }
    void render(Engine&) override { ++renders; }
};

TEST(EngineSuspension, SuspendedGameGetsNoCallbacksAndItsScaledClockStandsStill) {
    test::TestWorld w;
    auto& c = w.spawn("c").add_component<Counter>();
    w.step(2, 0.05);
    // The 0.1 s delay runs on the scaled clock, so the 1.5 s of suspended frames below use up none
    // of it.
    c.invoke(Counter::kTick, 0.1);
    int updates = c.updates, late = c.late, fixed = c.fixed;
    double scaled = w.engine.time().time(), real = w.engine.time().real_time();

    w.engine.suspend();
    w.step(30, 0.05);
    EXPECT_EQ(c.updates, updates);
    EXPECT_EQ(c.late, late);
    EXPECT_EQ(c.fixed, fixed);
    EXPECT_EQ(c.ticks, 0);
    EXPECT_DOUBLE_EQ(w.engine.time().time(), scaled);
    // Real time still gains the full 30 × 0.05 = 1.5 s.
    EXPECT_NEAR(w.engine.time().real_time(), real + 1.5, 1e-9);
    EXPECT_EQ(w.engine.time().delta_time(), 0.0f);

    w.engine.resume();
    // Three frames add 0.15 s of scaled time: enough for the pending 0.1 s invoke and several
    // fixed steps. The exact gain also shows that the suspended 1.5 s is not made up afterwards.
    w.step(3, 0.05);
    EXPECT_EQ(c.updates, updates + 3);
    EXPECT_GT(c.fixed, fixed);
    EXPECT_EQ(c.ticks, 1);
    EXPECT_NEAR(w.engine.time().time(), scaled + 0.15, 1e-9);
}

TEST(EngineSuspension, ComponentCreatedWhileSuspendedStartsOnlyAfterResume) {
    test::TestWorld w;
    w.engine.suspend();
    auto& c = w.spawn("late").add_component<Counter>();
    w.step(5);
    EXPECT_FALSE(c.started);
    w.engine.resume();
    w.step();
    EXPECT_TRUE(c.started);
}

TEST(EngineSuspension, RealTimeWaitsElapseDuringSuspensionButResumeOnlyAfterIt) {
    test::TestWorld w;
    auto& c = w.spawn("c").add_component<Counter>();
    std::vector<std::string> steps;
    // The closure needs a name because the coroutine reads its captures through the closure
    // object; a temporary would be gone by the first resumption.
    auto routine = [&]() -> Routine {
        co_await wait_real_seconds(1);
        steps.push_back("real");
        co_await wait_seconds(1);
        steps.push_back("scaled");
    };
    c.start_routine(routine());
    w.engine.suspend();
    // Three seconds outlast the one-second real wait, yet the routine is not resumed until the
    // engine is.
    w.run_for(3);
    EXPECT_TRUE(steps.empty());
    w.engine.resume();
    w.step();
    EXPECT_EQ(steps, std::vector<std::string>{"real"});
    // The scaled wait begins only when the first wait returns, after resume, so it needs its own
    // full second; 1.05 s leaves a margin for frame rounding.
    w.run_for(1.05);
    EXPECT_EQ(steps, (std::vector<std::string>{"real", "scaled"}));
}

TEST(EngineSuspension, PostedWorkAndSceneLoadsWaitForResume) {
    test::TestWorld w;
    w.engine.scenes().add("next", [](Scene& s) { s.create("FromNext"); });
    int runs = 0;
    w.engine.suspend();
    w.engine.main_thread().post([&] { ++runs; });
    w.engine.scenes().load("next");
    w.step(3);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(w.find("FromNext"), nullptr);
    w.engine.resume();
    // A single frame both drains the queue and performs the load.
    w.step();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(w.find("FromNext"), nullptr);
}

TEST(EngineSuspension, SystemsKeepBeginningAndRenderingFrames) {
    test::TestWorld w;
    FrameSystem sys;
    w.engine.add_system(sys);
    w.engine.suspend();
    w.step(4);
    EXPECT_EQ(sys.begins, 4);
    EXPECT_EQ(sys.renders, 4);
    // sys is destroyed before w, so it must leave the engine first.
    w.engine.remove_system(sys);
}

TEST(EngineSuspension, PausesAudioAndRestoresTheGamesOwnSettingOnResume) {
    struct Case {
        bool paused_before;
    };
    // The paused case matters most: a resume that simply unpaused the audio would pass the first
    // case and fail this one.
    for (Case k : {Case{false}, Case{true}}) {
        test::TestWorld w;
        test::RecordingAudioPause audio;
        audio.set_paused(k.paused_before);
        w.engine.set_service<AudioPause>(&audio);
        w.engine.suspend();
        EXPECT_TRUE(audio.paused());
        w.engine.resume();
        EXPECT_EQ(audio.paused(), k.paused_before) << "paused before: " << k.paused_before;
    }
}

TEST(EngineSuspension, OnlyTheOverlayAnswersInputWhileSuspended) {
    test::TestWorld w;
    int game = 0, card = 0;
    w.spawn("GameButton").add_component<Button>().on_click.add("Game.Press", [&] { ++game; });
    GameObject& overlay = w.spawn("Card");
    // The button sits two levels below the overlay, so the whole subtree must answer, not just
    // direct children.
    w.spawn("CardClose", &w.spawn("Panel", &overlay)).add_component<Button>().on_click.add("Card.Close", [&] {
        ++card;
    });

    w.engine.suspend(&overlay);
    EXPECT_EQ(w.engine.suspension_overlay(), &overlay);
    EXPECT_FALSE(w.click("GameButton"));
    EXPECT_TRUE(w.click("CardClose"));
    w.engine.resume();
    EXPECT_EQ(w.engine.suspension_overlay(), nullptr);
    EXPECT_TRUE(w.click("GameButton"));
    EXPECT_EQ(game, 1);
    EXPECT_EQ(card, 1);
}

TEST(EngineSuspension, NestedSuspensionsNeedAsManyResumesAndAStrayResumeIsHarmless) {
    test::TestWorld w;
    auto& c = w.spawn("c").add_component<Counter>();
    w.engine.suspend();
    w.engine.suspend();
    // Two suspensions minus one resume leaves the game still held, hence no update in the next
    // frame.
    w.engine.resume();
    w.step();
    EXPECT_EQ(c.updates, 0);
    w.engine.resume();
    // This third resume has nothing to undo. It logs one warning and leaves the game running, as
    // the update below shows.
    w.engine.resume();
    EXPECT_EQ(w.log.count(LogLevel::Warning, "resumed while not suspended"), 1);
    w.step();
    EXPECT_EQ(c.updates, 1);
    EXPECT_FALSE(w.engine.suspended());
}

}  // namespace
}  // namespace pc
