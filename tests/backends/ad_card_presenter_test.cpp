/*
 * Runs the simulated ad card in a test engine. The card suspends the engine while it is up, counts
 * down, and reports through callbacks when it has finished and how it was closed. One card can be
 * up at a time, and destroying the presenter removes its card and resumes the engine.
 */
#include "backends/simulated_ads/ad_card_presenter.hpp"

#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace pc {
namespace {

using Outcome = AdCardPresenter::Outcome;

TEST(AdCardPresenter, CountsDownOnTheRealClockThenOffersCloseAndReportsOnce) {
    test::TestWorld w;
    AdCardPresenter cards(w.engine);
    int finished = 0;
    std::vector<Outcome> closed;
    ASSERT_TRUE(cards.present({.title = "Ad",
                               .seconds = 3,
                               .skippable = true,
                               .on_finished = [&] { ++finished; },
                               .on_closed = [&](Outcome o) { closed.push_back(o); }}));
    auto countdown = [&] { return w.find("AdCountdown")->get_component<Text>()->text; };
    EXPECT_EQ(countdown(), "Reward in 3");
    w.engine.time().set_time_scale(0);  // the game's own time setting does not matter
    w.run_for(1.5);
    // 1.5 s of the 3 are left and the text says 2, so the countdown rounds up.
    EXPECT_EQ(countdown(), "Reward in 2");
    EXPECT_FALSE(w.press("AdClose"));
    // Brings the total to 3.05 s, just past the end of the card.
    w.run_for(1.55);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(w.find("AdClose")->active_self());
    EXPECT_FALSE(w.find("AdSkip")->active_self());
    w.run_for(1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(w.press("AdClose"));
    EXPECT_FALSE(w.press("AdClose"));
    EXPECT_EQ(closed, std::vector<Outcome>{Outcome::Completed});
    EXPECT_FALSE(w.engine.suspended());
    // The engine resumes with the press itself, but the card's object is only expected to be gone
    // after a further step.
    w.step();
    EXPECT_EQ(w.find("AdCard"), nullptr);
}

TEST(AdCardPresenter, SkipEndsTheCardAsSkippedWithoutFinishing) {
    test::TestWorld w;
    AdCardPresenter cards(w.engine);
    bool finished = false;
    std::optional<Outcome> closed;
    cards.present({.title = "Ad",
                   .seconds = 5,
                   .skippable = true,
                   .on_finished = [&] { finished = true; },
                   .on_closed = [&](Outcome o) { closed = o; }});
    // Leaves 4 of the 5 s to run, so on_finished must stay uncalled.
    w.run_for(1);
    EXPECT_TRUE(w.press("AdSkip"));
    EXPECT_EQ(closed, Outcome::Skipped);
    EXPECT_FALSE(finished);
}

TEST(AdCardPresenter, OneCardAtATimeAndTheGameResumesIfThePresenterGoesFirst) {
    test::TestWorld w;
    {
        AdCardPresenter cards(w.engine);
        ASSERT_TRUE(cards.present({.title = "first"}));
        EXPECT_FALSE(cards.present({.title = "second"}));
        EXPECT_EQ(w.find("AdSkip"), nullptr) << "not skippable unless asked";
        EXPECT_TRUE(w.engine.suspended());
    }
    // The first card was still open when the presenter was destroyed, and the engine must not stay
    // suspended.
    EXPECT_FALSE(w.engine.suspended());
    w.step();
    EXPECT_EQ(w.find("AdCard"), nullptr);
}

}  // namespace
}  // namespace pc
