/*
 * Finds the district owning a point by scanning the plan's list in order.
 */
#include "content/city/city_plan.hpp"

namespace pc {

const District& CityPlan::district_at(Vec2 p) const {
    for (const District& d : districts)
        if (p.x >= d.min.x && p.x < d.max.x && p.y >= d.min.y && p.y < d.max.y) return d;
    // The list must not be empty here.
    return districts.back();
}

}  // namespace pc
