#pragma once

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/ref.hpp"

#include <vector>

namespace pc {

class FollowCamera;
class GameObject;

// While its object is active, takes `Camera` from its follow camera and flies it along
// `Points` at an even pace, looking down ahead of itself; when it lands at the last point, or
// its object is switched off, the follow camera has it back. A mission's offer flies it over
// the mission's route and back to its zone. What of `HideWhileFlying` is on when it takes off
// is off for the flight and back on when it lands: the riding read-outs have nothing to say
// from up there.
class CameraFlyover final : public Component {
public:
    Ref<GameObject> Camera;
    Ref<FollowCamera> follow;  // on `Camera`; off while flying
    std::vector<Vec3> Points;
    float Seconds = 4;
    std::vector<Ref<GameObject>> HideWhileFlying;

    [[nodiscard]] bool flying() const { return is_active_and_enabled() && elapsed_ < Seconds; }

private:
    void on_enable() override;
    void on_disable() override;
    void late_update() override;

    [[nodiscard]] Vec3 at(float part) const;

    float elapsed_ = 0;
    std::vector<Ref<GameObject>> hidden_;  // what this flight switched off
};

}  // namespace pc
