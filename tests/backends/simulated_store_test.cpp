/*
 * Checks how the simulated store reads its settings text and how it behaves as the engine's Store
 * service. The parameterised cases compare parsed fields with defaults and expect a log line only
 * where the text holds something unusable. The other tests drive purchases through a test world,
 * collecting outcomes from the callbacks.
 */
#include "backends/simulated_store/simulated_store.hpp"

#include "platform/log.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

struct SettingsCase {
    const char* text;
    bool enabled, fail;
    double latency;
    bool warns;
};

class StoreSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StoreSettings, ReadsKnownKeysAndLogsTheRest) {
    LogCapture log;
    const SettingsCase& c = GetParam();
    SimulatedStoreSettings s = SimulatedStoreSettings::parse(c.text);
    EXPECT_EQ(s.enabled, c.enabled);
    EXPECT_EQ(s.fail, c.fail);
    EXPECT_DOUBLE_EQ(s.latency_seconds, c.latency);
    EXPECT_EQ(log.contains("Simulated store:"), c.warns);
}

// In the last case all three entries are refused, so latency stays 1 and fail stays false, with a
// warning logged.
INSTANTIATE_TEST_SUITE_P(Texts, StoreSettings,
                         ::testing::Values(SettingsCase{"", true, false, 1, false},
                                           SettingsCase{"enabled=0", false, false, 1, false},
                                           SettingsCase{" fail=1 , latency=0.25", true, true, 0.25, false},
                                           SettingsCase{"latency=-1,fail=yes,colour=red", true, false, 1,
                                                        true}));

TEST(SimulatedStore, AnUnknownProductFailsAtOnceAndOnePurchaseRunsAtATime) {
    test::TestWorld w;
    SimulatedStore store(w.engine, {.latency_seconds = 0});
    ASSERT_EQ(w.engine.service<Store>(), &store);
    std::vector<Store::Outcome> seen;
    EXPECT_TRUE(store.purchase("gems", [&](Store::Outcome o) { seen.push_back(o); }));
    EXPECT_EQ(seen, std::vector<Store::Outcome>{Store::Outcome::Failed});
    EXPECT_TRUE(store.purchase("cash_gold", [&](Store::Outcome o) { seen.push_back(o); }));
    // A refused purchase returns false and its callback does not run, so the final count is 2:
    // Failed for "gems", then Cancelled for "cash_gold".
    EXPECT_FALSE(store.purchase("cash_silver", [&](Store::Outcome o) { seen.push_back(o); }));
    w.step(1);
    ASSERT_TRUE(w.find("PurchasePrice"));
    EXPECT_TRUE(w.click("PurchaseCancel"));
    EXPECT_EQ(seen.back(), Store::Outcome::Cancelled);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(SimulatedStore, SwitchedOffThereIsNoStore) {
    test::TestWorld w;
    // The object still exists here, but the engine lookup must yield null.
    SimulatedStore store(w.engine, {.enabled = false});
    EXPECT_EQ(w.engine.service<Store>(), nullptr);
}

}  // namespace
}  // namespace pc
