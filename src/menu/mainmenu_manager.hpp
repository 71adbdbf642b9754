#pragma once

#include "platform/component.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class CanvasGroup;
class Slider;
class Text;

// Runs the main-menu scene: panel cross-fades, escape, cash labels, the volume sliders, the
// video reward, store links, quitting, the gameplay load and the shop. The shop's cash packs,
// "remove ads", "unlock all bikes" and the special offer are in-app purchases: each asks the
// store and grants only when the store reports the purchase made.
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
    static constexpr std::string_view kSilverProduct = "cash_silver";
    static constexpr std::string_view kBronzeProduct = "cash_bronze";
    static constexpr std::string_view kGoldProduct = "cash_gold";
    static constexpr std::string_view kRemoveAdsProduct = "remove_ads";
    static constexpr std::string_view kUnlockAllProduct = "unlock_all_bikes";
    static constexpr std::string_view kSpecialOfferProduct = "special_offer";
    // The store's product behind a grant of the shop ("GoldPack": "cash_gold"); empty for none.
    [[nodiscard]] static std::string_view product_for(std::string_view grant);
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
    void buy(std::string_view product, std::function<void(MainmenuManager&)> grant);
    void grant_cash(int amount);
    void grant_all_bikes();
    void grant_no_ads();
    void add_cash(int amount);
    void open_store(std::string_view path, std::string_view id);
    void click_sound();
    [[nodiscard]] CanvasGroup* panel_group(int index) const;
};

}  // namespace pc
