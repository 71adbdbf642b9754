#pragma once

#include "content/city/city_generator.hpp"
#include "platform/texture.hpp"

namespace pc {

// The colours of the city seen from above, on the riding HUD's dark face.
struct CityMapLook {
    Color ground{0.043f, 0.075f, 0.133f, 1};
    Color block{0.086f, 0.125f, 0.227f, 1};
    Color building{0.133f, 0.188f, 0.310f, 1};
    Color park{0.114f, 0.231f, 0.200f, 1};
    Color water{0.090f, 0.227f, 0.361f, 1};
    Color street{0.353f, 0.416f, 0.561f, 1};
    Color avenue{0.498f, 0.561f, 0.710f, 1};
    Color ring{0.659f, 0.706f, 0.800f, 1};

    bool operator==(const CityMapLook&) const = default;
};

// How much wider than its asphalt a road is drawn, in metres each side, so that a one-lane street
// still reads at a map's scale.
inline constexpr float kCityMapRoadMargin = 1.5f;

// A `size` x `size` picture of `city` from above, north (+z) at the top, spanning ±half_size on x
// and z: ground, blocks and buildings, parks, the canal, then the roads by rank. The same city
// always gives the same bytes.
[[nodiscard]] Texture bake_city_map(const City& city, float half_size, int size,
                                    const CityMapLook& look = {});

// The same picture, drawn once and kept while the city, size and look stay the same (on any
// thread: a worker draws it ahead of the scene).
[[nodiscard]] TexturePtr city_map(const City& city, float half_size, int size, const CityMapLook& look);

}  // namespace pc
