#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>

namespace pc {

class Prefs;

// The player's persistent profile, a thin layer over the preference store: every property
// reads or writes its key at the moment of access.
class UserProfileManager final : public Component {
public:
    static inline Ref<UserProfileManager> Instance;

    int MaxUserLevel = 0;
    int UpgradeLevelAfterMissionsComplete = 10;

    [[nodiscard]] int VehicleSelected() const;
    void VehicleSelected(int v);
    [[nodiscard]] std::string Username() const;
    void Username(std::string_view v);
    [[nodiscard]] int Cash() const;
    void Cash(int v);
    [[nodiscard]] int TotalMissionPlayed() const;
    void TotalMissionPlayed(int v);
    [[nodiscard]] int TotalMissionWon() const;
    void TotalMissionWon(int v);
    [[nodiscard]] int TotalMissionFailed() const;
    void TotalMissionFailed(int v);
    [[nodiscard]] int TotalDealth() const;
    void TotalDealth(int v);
    [[nodiscard]] int TotalKills() const;
    void TotalKills(int v);
    [[nodiscard]] int TotalEnemyVehicleDestroyed() const;
    void TotalEnemyVehicleDestroyed(int v);
    [[nodiscard]] int RemoveAds() const;
    void RemoveAds(int v);
    [[nodiscard]] int RateUsClicked() const;
    void RateUsClicked(int v);

    void UpdateUserName(std::string_view _username);
    [[nodiscard]] std::string DisplayUsername() const;
    [[nodiscard]] float DifficultyLevel() const;
    [[nodiscard]] int ProfileLevel() const;
    [[nodiscard]] float ProfileNextLevelFillAmount() const;

private:
    void awake() override;

    [[nodiscard]] Prefs& prefs() const;
    [[nodiscard]] int get(std::string_view key) const;
    void set(std::string_view key, int v) const;
    // Wins per level, guarded against a scene value that would divide by zero.
    [[nodiscard]] int wins_per_level() const;
};

}  // namespace pc
