#pragma once

#include "platform/component.hpp"
#include "platform/game_object.hpp"
#include "world/item_activator.hpp"

#include <string_view>

namespace pc {

// Hands its object to the scene's ItemActivator, which then switches it by distance.
class DisableIfFarAway final : public Component {
public:
    static constexpr std::string_view kAddToList = "AddToList";
    // Long enough for the activator to have made its lists.
    static constexpr double kRegisterDelay = 0.1;

    DisableIfFarAway();

    Ref<GameObject> itemActivatorObject;
    Ref<ItemActivator> activationScript;

private:
    void start() override;

    Routine AddToList();
};

}  // namespace pc
