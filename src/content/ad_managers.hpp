#pragma once

namespace pc {

class Scene;

// The two ad managers with the UI they own (the interstitial loading panel, the "not ready"
// label). They keep themselves alive across loads; start-up builds them into its first scene.
void build_ad_managers(Scene& scene);

} // namespace pc
