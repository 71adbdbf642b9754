/*
 * Keeps the player's name, cash, selection, flags and mission counters in the preference store and
 * derives a level, a progress fraction and a difficulty figure from them. The properties go
 * through get and set, or straight to the string calls for the name, so no profile value is cached
 * here and a change to a key shows at the next read. Level and progress both divide the win count
 * by wins_per_level and so stay in step.
 */
#include "core/user_profile_manager.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"

#include <cstdint>

namespace pc {

void UserProfileManager::awake() {
    // The first instance stays registered and is kept alive; a later one destroys its own object
    // and returns before it can replace Instance.
    if (Instance) {
        engine().destroy(game_object());
        return;
    }
    Instance = this;
    engine().keep_alive(game_object());
}

Prefs& UserProfileManager::prefs() const { return engine().prefs(); }
// A key that was never stored reads as 0, so a new profile starts with zero counters and flags.
int UserProfileManager::get(std::string_view key) const { return prefs().get_int(key, 0); }
void UserProfileManager::set(std::string_view key, int v) const { prefs().set_int(key, v); }

int UserProfileManager::VehicleSelected() const { return get("VehicleSelected"); }
void UserProfileManager::VehicleSelected(int v) { set("VehicleSelected", v); }
std::string UserProfileManager::Username() const { return prefs().get_string("Username", "PLAYER"); }
void UserProfileManager::Username(std::string_view v) { prefs().set_string("Username", v); }
int UserProfileManager::Cash() const { return get("Cash"); }
void UserProfileManager::Cash(int v) { set("Cash", v); }
int UserProfileManager::TotalMissionPlayed() const { return get("TotalMissionPlayed"); }
void UserProfileManager::TotalMissionPlayed(int v) { set("TotalMissionPlayed", v); }
int UserProfileManager::TotalMissionWon() const { return get("TotalMissionWon"); }
void UserProfileManager::TotalMissionWon(int v) { set("TotalMissionWon", v); }
int UserProfileManager::TotalMissionFailed() const { return get("TotalMissionFailed"); }
void UserProfileManager::TotalMissionFailed(int v) { set("TotalMissionFailed", v); }
int UserProfileManager::TotalDealth() const { return get("TotalDealth"); }
void UserProfileManager::TotalDealth(int v) { set("TotalDealth", v); }
int UserProfileManager::TotalKills() const { return get("TotalKills"); }
void UserProfileManager::TotalKills(int v) { set("TotalKills", v); }
int UserProfileManager::TotalEnemyVehicleDestroyed() const { return get("TotalEnemyVehicleDestroyed"); }
void UserProfileManager::TotalEnemyVehicleDestroyed(int v) { set("TotalEnemyVehicleDestroyed", v); }
int UserProfileManager::RemoveAds() const { return get("RemoveAds"); }
void UserProfileManager::RemoveAds(int v) { set("RemoveAds", v); }
int UserProfileManager::RateUsClicked() const { return get("RateUsClicked"); }
void UserProfileManager::RateUsClicked(int v) { set("RateUsClicked", v); }

void UserProfileManager::UpdateUserName(std::string_view _username) { Username(_username); }

// Reads the same key as Username, but falls back to "Player" instead of "PLAYER" when no name is
// stored.
std::string UserProfileManager::DisplayUsername() const { return prefs().get_string("Username", "Player"); }

// Counters are widened so that stored garbage cannot overflow the arithmetic.
float UserProfileManager::DifficultyLevel() const {
    std::int64_t played = TotalMissionPlayed(), won = TotalMissionWon(), failed = TotalMissionFailed();
    // Both tests keep the divisor below from being zero. With 12 played, 7 won and 2 failed, 3
    // missions are left without an outcome and the result is 7 / 3 in whole numbers, 2.0.
    if (played == 0 || played == won + failed) return 0.0f;
    return static_cast<float>(won / (played - won - failed));
}

int UserProfileManager::wins_per_level() const {
    if (UpgradeLevelAfterMissionsComplete > 0) return UpgradeLevelAfterMissionsComplete;
    log_warning("UpgradeLevelAfterMissionsComplete is {}; it must be positive, using 10",
                UpgradeLevelAfterMissionsComplete);
    return 10;
}

int UserProfileManager::ProfileLevel() const {
    // Levels start at 1: at ten wins per level, 9 wins give level 1, 10 give level 2 and 23 give
    // level 3.
    return static_cast<int>(std::int64_t{TotalMissionWon()} / wins_per_level() + 1);
}

float UserProfileManager::ProfileNextLevelFillAmount() const {
    // The part of the current level won so far. Counting in tenths whatever a level takes
    // would give negative or overfull bars for any level that is not ten wins.
    const std::int64_t won = TotalMissionWon(), per = wins_per_level();
    // At ten wins per level, 23 wins leave 23 - 20 = 3, a fill of 0.3. At 30 wins the fill drops
    // back to 0 as ProfileLevel moves up to 4.
    return static_cast<float>(won - (won / per) * per) / static_cast<float>(per);
}

}  // namespace pc
