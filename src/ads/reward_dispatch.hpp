#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <array>
#include <functional>

namespace pc {

// The reward codes a screen sets on a rewarded-video manager before it asks for a video.
enum RewardCode : int {
    kRewardDoubleFuel = 1,  // GameplayManager::GiveDoubleFuel
    kRewardUnlockBike = 2,  // VehicleLockHander::AdWatchedToUnlockBike
    kRewardMenuCash = 3,    // MainmenuManager::GiveRewardOnWatchAd
};

// The one reward-code table both ad managers pay through. Each receiver registers itself
// for its code when it awakes (after setting its Instance), so the payment reaches the
// current Instance; a receiver whose component is gone is not called. Game thread only.
class RewardDispatch {
public:
    static void set_receiver(int code, Component& receiver, std::function<void()> pay);
    // Drops the receiver of `code` if it is `receiver` (a manager going away).
    static void clear_receiver(int code, const Component& receiver);
    // Pays `code`; false for a code outside the table or one without a live receiver.
    static bool give(int code);
    static void clear_all();

private:
    struct Receiver {
        Ref<Component> owner;
        std::function<void()> pay;
    };
    static constexpr int kFirstCode = kRewardDoubleFuel;
    static constexpr int kLastCode = kRewardMenuCash;
    static inline std::array<Receiver, kLastCode - kFirstCode + 1> receivers_;
};

}  // namespace pc
