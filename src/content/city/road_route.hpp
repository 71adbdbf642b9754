#pragma once

#include "content/city/city_generator.hpp"

#include <vector>

namespace pc {

// The shortest way by road from `from` to `to`: `from`, the road nodes passed, then `to`. The
// way starts and ends on the roads nearest the two points; a start that faces away from the
// nearer end of its road costs a turn. Without roads it is the straight line.
[[nodiscard]] std::vector<Vec2> road_route(const City& city, Vec2 from, Vec2 heading, Vec2 to);

// The same line kept `offset` metres to the right of the way it is ridden (the first and the
// last point stay where they are), as a rider keeps to the right of the centre line.
[[nodiscard]] std::vector<Vec2> keep_right(const std::vector<Vec2>& route, float offset);

}  // namespace pc
