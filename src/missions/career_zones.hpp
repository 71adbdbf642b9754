#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <vector>

namespace pc {

class GameObject;

// On the mission zones' container: arms only the zones of the missions the player's profile
// level has reached. It looks each time the container is switched on (when the scene starts
// and after every mission), so a level won in a mission opens the next tier's zones at once.
class CareerZones final : public Component {
public:
    struct Zone {
        Ref<GameObject> object;
        int level = 1;  // the profile level that offers it
    };
    std::vector<Zone> Zones;

private:
    void on_enable() override;
};

}  // namespace pc
