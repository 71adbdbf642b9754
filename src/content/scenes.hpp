#pragma once

namespace pc {

class Scene;
class SceneManager;

inline constexpr const char* kConsentScene = "00_Consent";
inline constexpr const char* kStartScene = "01_Start";
inline constexpr const char* kMainMenuScene = "02_MainMenu";
inline constexpr const char* kGameplayScene = "03_GameplayScene";

// Registers the four scenes in their build order.
void register_scenes(SceneManager& scenes);

// Each scene's builder lives in a file of its own.
void build_consent_scene(Scene& scene);
void build_start_scene(Scene& scene);
void build_main_menu_scene(Scene& scene);
void build_gameplay_scene(Scene& scene);

} // namespace pc

namespace pc {

class Engine;

// Creates the managers that live for the whole run (profile, sound, ads) in the current
// scene; they keep themselves alive across loads.
void create_core_services(Engine& engine);

// The window lost focus or was minimised: a game in play pauses, as the escape key would.
void pause_for_focus_loss(Engine& engine);

} // namespace pc
