#pragma once

#include "platform/component.hpp"

#include <string>

namespace pc {

class Image;
class Text;

// The ride's dial: the bike's road speed in km/h, or mph when the player chose it, the gear
// and the revs, read each frame from the bike in use.
class Speedometer final : public Component {
public:
    static constexpr float kKmhPerMetrePerSecond = 3.6f;
    static constexpr float kMphPerMetrePerSecond = 2.2369363f;

    Ref<Text> SpeedText;
    Ref<Text> UnitText;
    Ref<Text> GearText;
    Ref<Image> RevBar;
    // The captions of the two units.
    std::string KmhCaption = "km/h";
    std::string MphCaption = "mph";

    // What the dial shows for a bike whose `speed` (body m/s times the speed factor) it reads.
    [[nodiscard]] static int shown_speed(float bike_speed, bool miles);
    // The gear's mark: -1 reverse, 0 neutral, else the gear of `gears`. A bike with a single
    // ratio is twist-and-go, so it shows Drive rather than a first gear it never leaves.
    [[nodiscard]] static std::string gear_caption(int gear, int gears);

private:
    void on_enable() override;
    void update() override;

    bool miles_ = false;

    int shown_speed_ = -1;
    int shown_gear_ = -2;
};

}  // namespace pc
