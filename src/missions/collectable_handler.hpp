#pragma once

#include "platform/component.hpp"

#include <vector>

namespace pc {

// A group of items to collect; the mission is won once every item has been picked up.
class CollectableHandler final : public Component {
public:
    std::vector<Ref<GameObject>> Checkpoints;
    int TotalCheckpointCollected = 0;

    void CheckpointCollected();

private:
    void on_enable() override;
};

}  // namespace pc
