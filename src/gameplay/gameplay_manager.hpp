#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

class FollowCamera;
class Image;
class Text;

// Runs play in the gameplay scene: the fuel gauge and its double-fuel reserve, pause, the
// two-stage end of a mission, the way back to free riding, leaving the scene and the cash
// labels.
class GameplayManager final : public Component {
public:
    static constexpr float kFuelCapacity = 120.0f;
    static constexpr float kStopTimeDelay = 1.0f;
    static constexpr float kResetMissionDelay = 0.5f;
    static constexpr std::string_view kStoreDetailsPath = "/store/apps/details";
    static constexpr std::string_view kApplicationId = "com.Tolvane.Pellacourt";
    static constexpr std::string_view kDefaultStoreAddress = "https://play.google.com";

    static constexpr std::string_view kStopTime = "StopTime";
    static constexpr std::string_view kGameCompleted = "GameCompleted";
    static constexpr std::string_view kGameFailed = "GameFailed";
    static constexpr std::string_view kResetMissionValues = "ResetMissionValues";

    static inline Ref<GameplayManager> Instance;

    Ref<GameObject> Envirnment;
    Ref<GameObject> FadeInScreen;
    Ref<GameObject> LoadingScreen;
    Ref<GameObject> MissionCompletePanel;
    Ref<GameObject> MissionInfoPanel;
    Ref<GameObject> MissionFailedPanel;
    Ref<GameObject> GamePausedPanel;
    Ref<GameObject> GameControls;
    Ref<GameObject> MissionCompletePopup;
    Ref<GameObject> MissionFailedPopup;
    Ref<GameObject> FuelPanel;
    Ref<FollowCamera> bikeCamera;
    float FuelTime = kFuelCapacity;
    float DoubleFuelTime = 0;
    Ref<Image> FuelImageFillBar;
    Ref<Image> DoubleFuelImageFillBar;
    Ref<GameObject> DoubleRewardButton;
    Ref<GameObject> doublePanel;
    Ref<GameObject> WatchVideoImage;
    Ref<GameObject> PercentageGroup;
    Ref<Text> FuelRemainingTextPercentage;
    Ref<Text> DoubleFuelRemainingTextPercentage;
    std::vector<Ref<Text>> CashText;
    bool DoubleFuelActive = false;
    // Scheme and host of the app store, a per-product setting; the path is fixed.
    std::string StoreAddress{kDefaultStoreAddress};

    GameplayManager();

    void GameCompletedDelay(float DelayTime);
    void GameFailedDelay(float DelayTime);
    void PauseResumeGame(bool PauseStatus);
    void WatchDOubleFuelAd();
    void GiveDoubleFuel();
    void FuelRefilledContinue();
    void Continue();
    void RestartGame();
    void GoToMainMenu();
    void GoToGarage();
    void RateUs();
    void DisplayCash();
    void ResetBikeValues();

private:
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void StopTime();
    void GameCompleted();
    void GameFailed();
    void ResetMissionValues();

    [[nodiscard]] bool fuel_blocked() const;
    void burn_fuel(float dt);
    void out_of_fuel();
    // An outcome already reported for the mission ends it; a later one is a late report.
    [[nodiscard]] bool accept_outcome(std::string_view outcome);
    void leave_scene(std::string_view scene);
    void stop_bike();
    void start_bike();

    bool outcome_reported_ = false;
};

}  // namespace pc
