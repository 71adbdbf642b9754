#pragma once

#include "platform/component.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pc {

class CanvasGroup;
class Slider;
class Text;

// Runs the main-menu scene: panel cross-fades, escape, cash labels, the volume sliders, the
// video reward, store links, quitting, the gameplay load and the grant actions.
class MainmenuManager final : public Component {
public:
    static inline Ref<MainmenuManager> Instance;

    static constexpr std::string_view kRewardAddNow = "RewardAddNow";
    static constexpr std::string_view kChangeRewardValue = "ChangeRewardValue";
    static constexpr int kVideoReward = 100;
    static constexpr int kSilverPack = 2000;
    static constexpr int kBronzePack = 5000;
    static constexpr int kGoldPack = 10000;
    static constexpr int kSpecialOffer = 5000;
    static constexpr std::string_view kGameName = "com.Tolvane.Pellacourt";
    static constexpr std::string_view kDeveloperName = "Tolvane";
    static constexpr std::string_view kDefaultStoreAddress = "https://play.google.com";

    Ref<GameObject> Envirnment;
    std::vector<Ref<GameObject>> Panels;
    float PanelChangeSpeed = 1;
    int LoadingScreenIndex = 0;
    std::vector<Ref<Text>> CashText;
    Ref<Slider> MusicSlider;
    Ref<Slider> SFXSlider;
    int lastEnableIndex = 0;
    Ref<CanvasGroup> CurrentPanelCanvasGroup;
    Ref<CanvasGroup> LastPanelCanvasGroup;
    bool ChangePanel = false;
    bool PlayGameCheck = false;
    bool giveReward = false;
    std::vector<Ref<GameObject>> RemoveAdsButtons;
    // The store's scheme and host, a per-product setting; the paths are fixed.
    std::string StoreAddress{kDefaultStoreAddress};

    MainmenuManager();

    void EnablePanel(int index);
    void BackButtonPress();
    void PlayGame();
    void DisplayCash();
    void UpdateSoundSliders();
    void UpdateMusicVolume(float volume);
    void UpdateSFXVolume(float volume);
    void WatchAd();
    void GiveRewardOnWatchAd();
    void Rateus();
    void MoreGames();
    void ExitGame();
    void UnlockAllBikes();
    void RemoveAds();
    void SilverPack();
    void BronzePack();
    void GoldPack();
    void SpecialOffer();

private:
    void awake() override;
    void start() override;
    void update() override;
    void on_destroy() override;

    void LoadGamePlayScene();
    void ChangeRewardValue();
    void RewardAddNow();

    void finish_fade();
    void add_cash(int amount);
    void open_store(std::string_view path, std::string_view id);
    void click_sound();
    [[nodiscard]] CanvasGroup* panel_group(int index) const;
};

} // namespace pc
