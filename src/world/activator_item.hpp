#pragma once

#include "platform/game_object.hpp"
#include "platform/ref.hpp"

namespace pc {

// One object registered with the ItemActivator.
struct ActivatorItem {
    Ref<GameObject> item;  // reads null once the object is destroyed: the entry is gone

    // Entries match by the object they were made for, also after it is gone, so that a
    // removal takes out the entry that was found gone and not some other one.
    bool operator==(const ActivatorItem& o) const { return item.same_target(o.item); }
};

}  // namespace pc
