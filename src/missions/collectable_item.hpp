#pragma once

#include "platform/component.hpp"

namespace pc {

class CollectableHandler;

// One item of a collect-all group; the bike picks it up by riding through it.
class CollectableItem final : public Component {
public:
    Ref<CollectableHandler> collectableHandler;
    bool IsCollected = false;

private:
    void on_enable() override;
    void on_trigger_enter(Collider& other) override;
};

}  // namespace pc
