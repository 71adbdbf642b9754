#include "world/disable_after.hpp"

#include "platform/game_object.hpp"

namespace pc {

DisableAfter::DisableAfter() {
    bind_method(kDisableObject, [this] { DisableObject(); });
}

// A call still pending from an earlier showing is kept and fires as well.
void DisableAfter::on_enable() { invoke(kDisableObject, DisableAfterSeconds); }

void DisableAfter::DisableObject() { game_object().set_active(false); }

}  // namespace pc
