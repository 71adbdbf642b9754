#pragma once

#include "platform/component.hpp"

namespace pc {

class Image;
class Text;

// The ride's dial: the bike's speed as the game measures it (the figure speed cameras check,
// in km/h), the gear and the revs, read each frame from the bike in use.
class Speedometer final : public Component {
public:
    Ref<Text> SpeedText;
    Ref<Text> GearText;
    Ref<Image> RevBar;

private:
    void update() override;

    int shown_speed_ = -1;
    int shown_gear_ = -2;
};

}  // namespace pc
