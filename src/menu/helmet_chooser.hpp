#pragma once

#include "platform/component.hpp"
#include "platform/material.hpp"

#include <string_view>
#include <vector>

namespace pc {

class MeshRenderer;

// The helmet the rider wears on every bike: the bike's own colour (choice 0, the default) or
// one of `paints`, stepped through with NextHelmet and kept in the "HelmetColour" preference.
// The helmets on show in the garage are repainted at once.
class HelmetChooser final : public Component {
public:
    static constexpr std::string_view kKey = "HelmetColour";

    struct Helmet {
        Ref<MeshRenderer> shell;
        MaterialPtr own;  // the bike's colour
    };
    std::vector<MaterialPtr> paints;
    std::vector<Helmet> helmets;

    void NextHelmet();
    [[nodiscard]] int choice() const { return choice_; }

private:
    void start() override;
    void repaint();

    int choice_ = 0;
};

}  // namespace pc
