/*
 * Runs as a chain of passes. AddToList moves the waiting entries into the walked list and starts
 * CheckActivation, which switches one object per step, removes the entries found gone and calls
 * AddToList again.
 */
#include "world/item_activator.hpp"

#include "platform/log.hpp"
#include "platform/transform.hpp"

#include <algorithm>

namespace pc {

namespace {

// Holds the walk's position and releases it however the walk ends: finished, or abandoned
// because the routine was stopped with its object.
class WalkPosition {
public:
    // The slot is the activator's walkPosition_, so walking() is true just as long as this object
    // lives. As a local of the coroutine it is also destroyed when the routine's frame is.
    explicit WalkPosition(std::optional<std::size_t>& slot) : slot_(slot) { slot_ = 0; }
    ~WalkPosition() { slot_.reset(); }
    WalkPosition(const WalkPosition&) = delete;
    WalkPosition& operator=(const WalkPosition&) = delete;

    [[nodiscard]] std::size_t index() const { return *slot_; }
    void advance() { ++*slot_; }

private:
    std::optional<std::size_t>& slot_;
};

}  // namespace

void ItemActivator::start() {
    // Drops whatever the lists held before, so objects must register after this has run.
    activatorItems = {};
    addList = {};
    AddToList();
}

void ItemActivator::AddToList() {
    if (!addList.empty()) {
        // An entry whose object was destroyed while it waited is left out and goes with the clear.
        for (ActivatorItem& entry : addList)
            if (entry.item) activatorItems.push_back(std::move(entry));
        addList.clear();
    }
    ++passesStarted_;
    start_routine(CheckActivation());
}

Routine ItemActivator::CheckActivation() {
    std::vector<ActivatorItem> removeList;
    if (!activatorItems.empty()) {
        WalkPosition walk(walkPosition_);
        // Size and entry are looked up anew at each step; no pointer or reference into the list is
        // kept across the wait.
        for (; walk.index() < activatorItems.size(); walk.advance()) {
            GameObject* object = activatorItems[walk.index()].item.get();
            if (!object)
                removeList.push_back(activatorItems[walk.index()]);
            else
                Switch(*object);
            co_await wait_seconds(kStepSeconds);
        }
    }
    // This wait and the one after the removal also run for an empty list, which keeps passes from
    // following each other without a pause.
    co_await wait_seconds(kStepSeconds);
    for (const ActivatorItem& gone : removeList) {
        // Erasing during the walk would shift the later entries under its index, and one would be
        // skipped.
        auto it = std::find(activatorItems.begin(), activatorItems.end(), gone);
        if (it != activatorItems.end()) activatorItems.erase(it);
    }
    co_await wait_seconds(kStepSeconds);
    // The next pass takes over; this one ends here, so one pass is alive at a time.
    AddToList();
}

void ItemActivator::Switch(GameObject& object) {
    GameObject* p = player.get();
    if (!p) {
        if (!warnedNoPlayer_) {
            warnedNoPlayer_ = true;
            log_warning("ItemActivator on '{}' has no player; registered objects are left as they are",
                        game_object().name());
        }
        return;
    }
    float d = distance(p->transform().position(), object.transform().position());
    // An object exactly at the limit stays on: with 50, a distance of 50 is on and 50.1 is off.
    // Objects switched off stay listed, so a later pass can switch them on again.
    object.set_active(!(d > static_cast<float>(distanceFromPlayer)));
}

}  // namespace pc
