#pragma once

namespace pc {

class Engine;
class Scene;

// The two ad managers with the UI they own (the interstitial loading panel, the "not ready"
// label). They keep themselves alive across loads.
//
// Start-up creates them once, with the other managers that live for the whole run, in the
// current scene before the first scene loads.
void create_ad_managers(Engine& engine);
// The same objects authored into a scene that is being built.
void build_ad_managers(Scene& scene);

}  // namespace pc
