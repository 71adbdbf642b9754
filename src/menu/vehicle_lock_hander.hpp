/*
 * Declares the garage component and the data for each bike. The scene supplies the list and the
 * labels, while the private index picks the bike that browsing, buying and video rewards act on.
 */
#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Text;

// The garage: one bike on show at a time, browsing, buying with cash and unlocking by
// watched videos. Ownership lives in the preference store.
class VehicleLockHander final : public Component {
public:
    struct Vehicle {
        Ref<GameObject> VehicleObject;
        int VehiclePrice = 0;
        // Starting state from the scene; UpdateVehicleInfo clears it once the preferences mark the
        // bike as owned.
        bool LockStatus = false;
        bool IsUnlockOnAdsAvailable = false;
        // Videos needed in total, compared with the count stored under VideoCountKey.
        int TotalAdsToUnlock = 0;
    };

    static inline Ref<VehicleLockHander> Instance;

    static constexpr std::string_view kHideNotEnoughCash = "HideNotEnoughCash";

    Ref<Text> VehiclePriceText;
    Ref<Text> CurrentBikeNumberText;
    Ref<Text> WatchAdsToUnlockText;
    Ref<Text> TotalWatchAds;
    // A bike's position here forms its preference keys, so reordering reassigns saved unlocks.
    std::vector<Vehicle> AllVehicles;
    Ref<GameObject> NotEnoughCashText;
    Ref<GameObject> PlayButton;
    Ref<GameObject> UnlockPanel;
    Ref<GameObject> WatchAdsToUnlock;
    Ref<GameObject> WatchAdsToUnlockTextContainer;
    // Seconds the not-enough-cash notice stays up.
    float NotEnoughCashSeconds = 2;

    VehicleLockHander();

    void NextVehicle();
    void PreviousVehicle();
    void BuyVehicle();
    void WatchAdToUnlockBike();
    void AdWatchedToUnlockBike();
    void UnlockAllBikes();
    void ShowCarAnalytics(int VehicleID);
    void CarUnlockAnalytics(int VehicleID);
    void CarUnlockFailedAnalytics(int VehicleID);

    [[nodiscard]] static std::string VehicleKey(int index);
    [[nodiscard]] static std::string VideoCountKey(int index);
    // The bike on show.
    [[nodiscard]] int selected_index() const { return SelectedVehicleIndex; }

private:
    void awake() override;
    void start() override;
    void on_destroy() override;

    void UpdateVehicleInfo();
    void EnableSelectedVehicle();
    void HideNotEnoughCash();

    // Moves by one in either direction; the wrap handles no step below -count().
    void step(int by);
    [[nodiscard]] int count() const { return static_cast<int>(AllVehicles.size()); }

    // Must stay within AllVehicles whenever that list is not empty.
    int SelectedVehicleIndex = 0;
};

}  // namespace pc
