#pragma once

#include "platform/component.hpp"
#include "platform/ref.hpp"

#include <string>
#include <vector>

namespace pc {

class Image;
class Text;

// Tells the player where the career stands: the profile's level with the name of the career
// tier it has reached, and how much of the next level is won. Read each time it is shown,
// so a level won in a ride shows on the way back to the menu.
class ProfileLevelBadge final : public Component {
public:
    struct Tier {
        std::string name;
        int level = 1;  // the profile level it opens at
    };
    std::vector<Tier> Tiers;  // in order of level
    std::string Caption = "LEVEL";
    Ref<Text> LevelText;
    Ref<Image> LevelFill;

private:
    void on_enable() override;
};

}  // namespace pc
