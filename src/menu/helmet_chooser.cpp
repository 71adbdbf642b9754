#include "menu/helmet_chooser.hpp"

#include "platform/engine.hpp"
#include "platform/mesh_renderer.hpp"
#include "platform/prefs.hpp"

namespace pc {

void HelmetChooser::start() {
    const int stored = engine().prefs().get_int(kKey, 0);
    // A choice the paints no longer have (fewer of them since it was saved) is the bike's own.
    choice_ = stored >= 0 && stored <= static_cast<int>(paints.size()) ? stored : 0;
    repaint();
}

void HelmetChooser::NextHelmet() {
    choice_ = (choice_ + 1) % (static_cast<int>(paints.size()) + 1);
    engine().prefs().set_int(kKey, choice_);
    repaint();
}

void HelmetChooser::repaint() {
    for (const Helmet& h : helmets)
        if (h.shell) h.shell->material = choice_ == 0 ? h.own : paints[static_cast<std::size_t>(choice_ - 1)];
}

}  // namespace pc
