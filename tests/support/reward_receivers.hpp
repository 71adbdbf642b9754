#pragma once

#include "ads/reward_dispatch.hpp"
#include "platform/component.hpp"

#include <vector>

namespace pc::test {

// Stands in for the three screens that pay rewards: registers for codes 1 to 3 when it
// awakes, as they do, and counts each payment.
class RewardReceivers final : public Component {
public:
    std::vector<int> paid;  // codes, in the order they were paid
    [[nodiscard]] int count(int code) const {
        int n = 0;
        for (int c : paid) n += c == code;
        return n;
    }

private:
    void awake() override {
        for (int code : {kRewardDoubleFuel, kRewardUnlockBike, kRewardMenuCash})
            RewardDispatch::set_receiver(code, *this, [this, code] { paid.push_back(code); });
    }
};

}  // namespace pc::test
