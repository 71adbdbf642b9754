#pragma once

#include "platform/component.hpp"
#include "platform/game_object.hpp"
#include "world/activator_item.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace pc {

// Switches registered city objects on while the player is near and off farther away. The
// pass runs forever and handles one object per step, so no frame pays for many objects.
// The walked list changes only between walks: new objects wait in addList, gone ones are
// collected during the walk and taken out after it.
class ItemActivator final : public Component {
public:
    static constexpr double kStepSeconds = 0.01;

    int distanceFromPlayer = 0;
    Ref<GameObject> player;
    std::vector<ActivatorItem> activatorItems;
    std::vector<ActivatorItem> addList;

    // Whether a walk holds its position in activatorItems now.
    [[nodiscard]] bool walking() const { return walkPosition_.has_value(); }
    // The number of passes begun so far.
    [[nodiscard]] int passes_started() const { return passesStarted_; }

private:
    void start() override;

    void AddToList();
    Routine CheckActivation();
    void Switch(GameObject& object);

    std::optional<std::size_t> walkPosition_;
    int passesStarted_ = 0;
    bool warnedNoPlayer_ = false;
};

}  // namespace pc
