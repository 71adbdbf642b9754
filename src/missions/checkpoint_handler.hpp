#pragma once

#include "platform/component.hpp"

namespace pc {

// One checkpoint of a chain: reaching it points the arrow at the next one, or wins on the last.
class CheckpointHandler final : public Component {
public:
    Ref<GameObject> NextCheckpoint;
    bool IsLastCheckpoint = false;
    bool IsCheckpointCollected = false;

private:
    void on_enable() override;
    void on_trigger_enter(Collider& other) override;
};

}  // namespace pc
