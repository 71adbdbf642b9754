/*
 * Turns a bike's tuning into a card of display figures and shows the card matching the garage's
 * selection. The panel polls the selection each frame but writes the widgets only when the index
 * changes. A missing widget is skipped, and an index without a card leaves the old one up.
 */
#include "menu/bike_figures_panel.hpp"

#include "menu/vehicle_lock_hander.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pc {

BikeCard bike_card(const std::string& name, const std::string& bike_class, const MotorbikeTuning& t) {
    BikeCard card;
    card.name = name;
    card.bike_class = bike_class;
    for (char& c : card.bike_class) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const float top = std::max(1.0f, t.top_speed);
    // 100 km/h in m/s, about 27.8. The margin below keeps the atanh argument under 1; slower bikes
    // get 12 s, which ends at the bar's floor.
    const float hundred = 100 / 3.6f;
    // Full throttle pulls less as the speed nears the top: t = top/a · atanh(v/top).
    const float zero_to_100 =
        top > hundred * 1.001f ? top / std::max(0.1f, t.acceleration) * std::atanh(hundred / top) : 12.0f;
    auto unit = [](float v) { return std::clamp(v, 0.05f, 1.0f); };
    // A top speed of 50 m/s gives 180 / 300 = 0.6, and 5 s to 100 km/h gives (8 - 5) / 6 = 0.5.
    card.bars = {unit(top * 3.6f / 300), unit((8 - zero_to_100) / 6),
                 unit(t.grip * std::min(t.handling, 1.3f) / 2.2f), unit(t.brake / 16)};
    return card;
}

void BikeFiguresPanel::update() {
    if (!garage) return;
    const int i = garage->selected_index();
    if (i == shown_ || i < 0 || i >= static_cast<int>(cards.size())) return;
    shown_ = i;
    const BikeCard& c = cards[static_cast<std::size_t>(i)];
    if (NameText) NameText->text = c.name;
    if (ClassText) ClassText->text = c.bike_class;
    for (std::size_t b = 0; b < Bars.size(); ++b)
        if (Bars[b]) Bars[b]->set_fill_amount(c.bars[b]);
}

}  // namespace pc
