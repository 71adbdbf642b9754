// Each menu action that stores several keys is killed at each of its disk writes in turn;
// the store, reopened, holds the profile from before the action or from after it.

#include "content/scenes.hpp"
#include "core/scene_names.hpp"
#include "menu/daily_reward_manager.hpp"
#include "menu/mainmenu_manager.hpp"
#include "menu/vehicle_lock_hander.hpp"
#include "platform/store.hpp"
#include "platform/ui/button.hpp"
#include "support/fault_vfs.hpp"
#include "support/menu_fixture.hpp"
#include "support/process.hpp"
#include "support/settable_wall_clock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>

namespace pc::test {
namespace {

namespace fs = std::filesystem;

using Profile = std::map<std::string, std::string>;

struct Action {
    const char* name;
    Profile stored_before;  // written before the game starts
    std::function<void()> run;
};

constexpr int kBikes = 4;

// A store whose every purchase goes through at once, so a bought grant writes while the kill
// is armed.
struct ConfirmingStore final : Store {
    bool purchase(std::string_view, std::function<void(Outcome)> done) override {
        done(Outcome::Purchased);
        return true;
    }
    [[nodiscard]] std::string price(std::string_view) const override { return "$1.00"; }
};

std::vector<std::string> watched_keys() {
    std::vector<std::string> keys{"Cash", "VehicleSelected", "RemoveAds", "LastChestOpen", "ChestsOpened"};
    for (int i = 0; i < kBikes; ++i) {
        keys.push_back(VehicleLockHander::VehicleKey(i));
        keys.push_back(VehicleLockHander::VideoCountKey(i));
    }
    return keys;
}

Profile read_profile(const fs::path& file) {
    auto prefs = SqlitePrefs::open(file);
    Profile out;
    for (const auto& key : watched_keys()) {
        auto v = prefs->get_any(key);
        if (!v) continue;
        if (auto* i = std::get_if<int>(&*v))
            out[key] = std::to_string(*i);
        else if (auto* s = std::get_if<std::string>(&*v))
            out[key] = *s;
    }
    return out;
}

// Garage values of this test, whatever bikes the game ships: bike 1 is for sale and bike 2
// unlocks after three videos.
void author_garage() {
    auto& bikes = VehicleLockHander::Instance->AllVehicles;
    ASSERT_GE(bikes.size(), static_cast<std::size_t>(kBikes));
    bikes.resize(kBikes);
    bikes[1] = {bikes[1].VehicleObject, 500, true, false, 0};
    bikes[2] = {bikes[2].VehicleObject, 9000, true, true, 3};
    bikes[3].LockStatus = true;
}

// In a child process: starts the menu on the store, then runs the action with a kill due
// at its write number `kill_at` (0: none). Returns how the child ended.
int run_in_child(const fs::path& file, const Action& action, int kill_at) {
    const pid_t pid = fork();
    if (pid == 0) {
        const bool failed_already = ::testing::Test::HasFailure();
        // Never destroyed: the child ends with _exit, as a killed game would leave it.
        auto* mw = new MenuWorld;
        auto* clock = new SettableWallClock;
        TestWorld& w = mw->w;
        FaultVfs::install();
        w.prefs_store = SqlitePrefs::open(file, {.busy_timeout_ms = 50, .vfs = FaultVfs::kName});
        w.engine.set_prefs(*w.prefs_store);
        w.engine.set_service<WallClock>(clock);
        w.engine.set_service<Store>(new ConfirmingStore);
        register_scenes(w.engine.scenes());
        w.engine.scenes().load(scene_names::kMainMenu);
        w.step(2);
        author_garage();
        w.step(1);
        if (kill_at > 0) FaultVfs::kill_at_write(FaultVfs::writes() + kill_at);
        if (action.run) action.run();
        _exit(::testing::Test::HasFailure() && !failed_already ? 3 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

void fresh_store(const fs::path& file, const Profile& values) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    auto prefs = SqlitePrefs::open(file);
    prefs->set_int("OpenGarage", 0);
    for (const auto& [key, value] : values) {
        if (key == "LastChestOpen")
            prefs->set_string(key, value);
        else
            prefs->set_int(key, std::stoi(value));
    }
}

std::string show(const Profile& p) {
    std::string out;
    for (const auto& [k, v] : p) out += k + "=" + v + " ";
    return out;
}

// Two days before the test clock's now: the chest is due.
const std::string kLongAgo =
    std::to_string(SettableWallClock::kStart - 2 * 86400 * WallClock::kTicksPerSecond);

const Action kActions[] = {
    {"buying a bike",
     {{"Cash", "800"}, {"VehicleSelected", "1"}},
     [] { VehicleLockHander::Instance->BuyVehicle(); }},
    {"the last unlock video",
     {{"VehicleSelected", "2"}, {"VehicleUnlockOnWatchAd2", "2"}},
     [] { VehicleLockHander::Instance->AdWatchedToUnlockBike(); }},
    {"the special offer", {{"Cash", "1000"}}, [] { MainmenuManager::Instance->SpecialOffer(); }},
    {"the last day's chest",
     {{"Cash", "40"}, {"ChestsOpened", "6"}, {"LastChestOpen", kLongAgo}},
     [] {
         auto& chest = *Daily_Reward_Manager::Instance;
         const auto day = static_cast<std::size_t>(chest.CheckCollected());
         ASSERT_LT(day, chest.chestButton.size());
         // The claim itself; which panel shows the chest is the menu's business.
         ASSERT_TRUE(chest.chestButton[day]->interactable) << "the chest is due";
         chest.chestButton[day]->on_click.invoke();
     }},
};

TEST(MenuActionsKilled, AKillAtAnyWriteLeavesTheProfileBeforeOrAfterTheAction) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.sqlite3";
    for (const Action& action : kActions) {
        SCOPED_TRACE(action.name);
        fresh_store(file, action.stored_before);
        ASSERT_EQ(run_in_child(file, {action.name, {}, nullptr}, 0), 0);
        const Profile before = read_profile(file);
        fresh_store(file, action.stored_before);
        ASSERT_EQ(run_in_child(file, action, 0), 0);
        const Profile after = read_profile(file);
        ASSERT_NE(before, after) << "the action changes the profile";
        int kills = 0;
        for (int n = 1; n < 100; ++n) {
            fresh_store(file, action.stored_before);
            const int end = run_in_child(file, action, n);
            if (end == 0) break;
            ASSERT_EQ(end, -SIGKILL) << "write " << n;
            ++kills;
            const Profile found = read_profile(file);
            EXPECT_TRUE(found == before || found == after)
                << "killed at write " << n << ": " << show(found) << "\nbefore: " << show(before)
                << "\nafter:  " << show(after);
        }
        EXPECT_GT(kills, 0) << "the action writes to the disk";
    }
}

}  // namespace
}  // namespace pc::test
