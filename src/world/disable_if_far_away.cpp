/*
 * Finds the ItemActivator at start and, after a wait, appends its own object to that activator's
 * addList, which the activator empties into its walked list before its next pass.
 */
#include "world/disable_if_far_away.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace pc {

// Bound in the constructor so that start can launch the routine by name.
DisableIfFarAway::DisableIfFarAway() {
    bind_routine(kAddToList, [this] { return AddToList(); });
}

void DisableIfFarAway::start() {
    ItemActivator* activator = engine().find_object_of_type<ItemActivator>();
    if (!activator) {
        log_warning("DisableIfFarAway on '{}': no ItemActivator in the scene; the object stays as it is",
                    game_object().name());
        return;
    }
    itemActivatorObject = &activator->game_object();
    activationScript = activator;
    start_routine(kAddToList);
}

Routine DisableIfFarAway::AddToList() {
    // ItemActivator::start empties addList, so an entry pushed before it ran would be lost.
    co_await wait_seconds(kRegisterDelay);
    // The activator may have been destroyed during the wait.
    if (!activationScript) {
        log_warning("DisableIfFarAway on '{}': the ItemActivator is gone; the object is not registered",
                    game_object().name());
        co_return;
    }
    activationScript->addList.push_back(ActivatorItem{&game_object()});
}

}  // namespace pc
