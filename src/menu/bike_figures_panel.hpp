#pragma once

#include "platform/component.hpp"
#include "platform/vehicles/motorbike_tuning.hpp"

#include <array>
#include <string>
#include <vector>

namespace pc {

class Image;
class Text;
class VehicleLockHander;

// What the garage tells of a bike: its name, its class and four bars from 0 to 1.
struct BikeCard {
    std::string name;
    std::string bike_class;
    // Speed, acceleration, handling, braking.
    std::array<float, 4> bars{};
};

// The bars of `tuning` on scales common to every bike, so two bikes compare at a glance:
// top speed up to 300 km/h, 0-100 km/h from 8 s down to 2 s, cornering grip up to 2 g, and
// braking up to 16 m/s².
[[nodiscard]] BikeCard bike_card(const std::string& name, const std::string& bike_class,
                                 const MotorbikeTuning& tuning);

// Shows the card of the bike on show in the garage, following its browsing.
class BikeFiguresPanel final : public Component {
public:
    Ref<VehicleLockHander> garage;
    std::vector<BikeCard> cards;  // in the garage's order
    Ref<Text> NameText;
    Ref<Text> ClassText;
    std::array<Ref<Image>, 4> Bars;

private:
    void on_enable() override { shown_ = -1; }
    void update() override;

    int shown_ = -1;
};

}  // namespace pc
