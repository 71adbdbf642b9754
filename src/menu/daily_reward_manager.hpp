#pragma once

#include "menu/daily_reward_info.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/component.hpp"
#include "platform/object_template.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class AudioSource;
class Button;
class Text;
class WallClock;

// The reward chest: a cycle of days, each claimable once the wait since the previous claim
// is over. Times are local ticks (100 ns since year 1), kept as decimal text in the store.
class Daily_Reward_Manager final : public Component {
public:
    static inline Ref<Daily_Reward_Manager> Instance;

    // Child positions inside a day item.
    static constexpr int kCaptionChild = 3;
    static constexpr int kAmountChild = 4;
    static constexpr int kStatusChild = 5;
    static constexpr int kPictureChild = 6;

    std::vector<DailyRewardInfo> TotalReward;
    Ref<GameObject> DailyRewardPanel;
    Ref<GameObject> DailyRewardContainer;
    ObjectTemplate DailyRewardTemplate;
    Ref<Text> mainTimer;
    float msToWait = 5000;
    AudioClipPtr buttonClickSound;
    AudioClipPtr CurrentRewardAudioClip;
    Ref<AudioSource> audioSource;
    std::vector<Ref<Button>> chestButton;
    std::uint64_t LastChestOpen = 0;
    Ref<Text> chestTimer;

    [[nodiscard]] std::string LastChestOpenString() const;
    void LastChestOpenString(const std::string& v);
    [[nodiscard]] int CheckCollected() const;
    void CheckCollected(int v);

    void OpenDailyReward();
    void CloseDailyReward();
    void UpdateCurrency();

    // " 0h 01m 59s" for 119.6 seconds.
    [[nodiscard]] static std::string CountdownText(float seconds);

private:
    void awake() override;
    void start() override;
    void update() override;

    void ChestClick();
    void PopulateAllDaysRewards();
    void UpdateDailyRewardInfo();
    void UpdateDayInfo();
    bool IsChestReady();
    void ResetValues();
    void PlayClickAudioSound();
    void PlayCollectRewardAudioClip();

    [[nodiscard]] std::uint64_t now_ticks() const;
    [[nodiscard]] float remaining_seconds() const;
    [[nodiscard]] Text* status_label(int day) const;
    [[nodiscard]] int days() const { return static_cast<int>(TotalReward.size()); }
    void repair_stored_state();
    // The stored day, wrapped into the cycle (and stored back) when it lies outside.
    int current_day();

    bool ready_ = false;  // a usable cycle and stored state
};

}  // namespace pc
