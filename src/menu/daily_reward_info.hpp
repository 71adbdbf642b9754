#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/ref.hpp"
#include "platform/texture.hpp"

#include <string>

namespace pc {

class Button;

// One day of the reward cycle, authored with the scene.
struct DailyRewardInfo {
    std::string DayInfo = "Day 1";
    TexturePtr RewardImage;
    int RewardAmount = 100;
    AudioClipPtr RewardCollectAudioClip;
    Ref<Button> RewardButton;
};

}  // namespace pc
