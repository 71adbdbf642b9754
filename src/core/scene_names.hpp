#pragma once

#include <string_view>

namespace pc {

// The game's scenes, by name and build position. Game code loads scenes by these names and the
// content layer registers its builders in this order, so both read them from here.
namespace scene_names {
inline constexpr std::string_view kConsent = "00_Consent";
inline constexpr std::string_view kStart = "01_Start";
inline constexpr std::string_view kMainMenu = "02_MainMenu";
inline constexpr std::string_view kGameplay = "03_GameplayScene";
inline constexpr std::string_view kInBuildOrder[] = {kConsent, kStart, kMainMenu, kGameplay};
}  // namespace scene_names

}  // namespace pc
