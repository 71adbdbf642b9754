#pragma once

#include "platform/component.hpp"

namespace pc {

class NavigationOverlay;
class Text;

// The on-screen compass: an arrow turned towards the mission target and the distance to it.
// It shows itself only while there is a target.
class Mission2DArrowDirection final : public Component {
public:
    static inline Ref<Mission2DArrowDirection> Instance;

    Ref<GameObject> CameraPosition;
    Ref<Text> distance;
    Ref<GameObject> Arrow;
    Ref<GameObject> target;
    // Shown the same target, so that its compass strip and map mark what the arrow points at.
    Ref<NavigationOverlay> Overlay;

private:
    void awake() override;
    void update() override;

    void EnableChilderns();
    void DisableChilderns();
    void show_all(bool on);
};

}  // namespace pc
