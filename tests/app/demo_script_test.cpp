#include "app/demo_script.hpp"

#include "content/content_data.hpp"
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(PELLACOURT_SOURCE_DIR) / "assets";

// The bike of a tier is the fastest the earlier tiers' pay buys, so the speed gates of the
// career are passed on it.
TEST(DemoScript, EachTierRidesTheFastestBikeTheEarlierTiersPay) {
    const GameContent c = load_content(kAssets);
    ASSERT_TRUE(c.complete());
    int earned = 0;
    for (int tier = 0; tier < static_cast<int>(c.tiers.size()); ++tier) {
        const int bike = tier_bike(c, tier);
        ASSERT_GE(bike, 0);
        EXPECT_LE(c.bikes[static_cast<std::size_t>(bike)].price, earned) << tier;
        for (const BikeContent& b : c.bikes) {
            if (b.price <= earned) {
                EXPECT_LE(b.tuning.top_speed, c.bikes[static_cast<std::size_t>(bike)].tuning.top_speed)
                    << tier;
            }
        }
        for (const MissionContent& m : c.missions)
            if (m.tier == tier) earned += m.win;
    }
    EXPECT_EQ(tier_bike(c, 0), 0);  // the first tier is ridden on the bike a new player owns
}

// Every mission is played once, its tiers in order, and each through its own objectives.
TEST(DemoScript, PlaysEveryMissionInTierOrderThroughItsObjectives) {
    const GameContent c = load_content(kAssets);
    const auto parts = demo_scripts(c);
    ASSERT_EQ(parts.size(), c.missions.size());
    int last_tier = 0;
    for (const std::string& part : parts) {
        const auto zone = part.find("autopilot MissionZone");
        ASSERT_NE(zone, std::string::npos) << part;
        const std::size_t i = std::stoul(part.substr(zone + 21));
        const MissionContent& m = c.missions.at(i);
        EXPECT_GE(m.tier, last_tier) << m.title;
        last_tier = m.tier;
        std::size_t at = part.find("press AcceptMission");
        ASSERT_NE(at, std::string::npos) << m.title;
        for (const MissionObject& o : m.objects) {
            if (o.role == "car_start" || o.role == "finish_line") continue;
            const auto found = part.find("autopilot " + o.name, at);
            EXPECT_NE(found, std::string::npos) << m.title << ": " << o.name;
            if (found != std::string::npos) at = found;
        }
        EXPECT_EQ(m.kind == "ram", part.find(" ram\n") != std::string::npos) << m.title;
        EXPECT_NE(part.find("press Continue", at), std::string::npos) << m.title;
    }
}

// The demo plays a small content folder's career to its end and leaves no profile behind.
TEST(DemoScript, TheDemoPlaysASmallCareerHeadlessToItsEnd) {
    const auto r = test::run_program({PELLACOURT_BINARY, "--demo", "--headless", "--assets",
                                      PELLACOURT_SOURCE_DIR "/tests/fixtures/content-small"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("autopilot: Mission0Checkpoint1 reached"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("did not go to plan"), std::string::npos) << r.err;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("pellacourt-demo-", 0), std::string::npos) << e.path();
}

}  // namespace
}  // namespace pc
