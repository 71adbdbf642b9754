#include "content/city/road_route.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace pc {
namespace {

// Metres a turn round at the start is worth: a U-turn is slow, but cheaper than a block.
constexpr float kTurnCost = 40;

float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

int nearest_edge(const City& city, Vec2 p) {
    int best = -1;
    float best_d = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < city.edges.size(); ++i) {
        const float d = distance_to_edge(city, city.edges[i], p);
        if (d < best_d) best_d = d, best = static_cast<int>(i);
    }
    return best;
}

Vec2 node_at(const City& city, int n) { return city.nodes[static_cast<std::size_t>(n)].position; }

Vec2 onto_edge(const City& city, const RoadEdge& e, Vec2 p) {
    const Vec2 a = node_at(city, e.a), ab = node_at(city, e.b) - a;
    const float t = std::clamp(dot2(p - a, ab) / std::max(1e-6f, dot2(ab, ab)), 0.0f, 1.0f);
    return a + ab * t;
}

}  // namespace

std::vector<Vec2> road_route(const City& city, Vec2 from, Vec2 heading, Vec2 to) {
    const int start_edge = nearest_edge(city, from), end_edge = nearest_edge(city, to);
    if (start_edge < 0 || end_edge < 0) return {from, to};
    const RoadEdge& se = city.edges[static_cast<std::size_t>(start_edge)];
    const RoadEdge& ee = city.edges[static_cast<std::size_t>(end_edge)];
    // Both points on one road: straight along it.
    if (start_edge == end_edge) return {from, to};

    const std::size_t n = city.nodes.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> came(n, -1);
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    for (int end : {se.a, se.b}) {
        const Vec2 d = node_at(city, end) - from;
        const bool behind = dot2(d, heading) < 0 && heading.length() > 0.1f;
        const float c = d.length() + (behind ? kTurnCost : 0);
        if (c < cost[static_cast<std::size_t>(end)]) {
            cost[static_cast<std::size_t>(end)] = c;
            open.push({c, end});
        }
    }
    const auto adjacency = city.adjacency();
    while (!open.empty()) {
        auto [c, at] = open.top();
        open.pop();
        if (c > cost[static_cast<std::size_t>(at)]) continue;
        for (int e : adjacency[static_cast<std::size_t>(at)]) {
            const RoadEdge& edge = city.edges[static_cast<std::size_t>(e)];
            const int next = edge.a == at ? edge.b : edge.a;
            const float nc = c + (node_at(city, next) - node_at(city, at)).length();
            if (nc < cost[static_cast<std::size_t>(next)]) {
                cost[static_cast<std::size_t>(next)] = nc;
                came[static_cast<std::size_t>(next)] = at;
                open.push({nc, next});
            }
        }
    }
    int last = -1;
    float best = std::numeric_limits<float>::max();
    for (int end : {ee.a, ee.b}) {
        const float c = cost[static_cast<std::size_t>(end)] + (to - node_at(city, end)).length();
        if (c < best) best = c, last = end;
    }
    if (last < 0 || best == std::numeric_limits<float>::max()) return {from, to};
    std::vector<Vec2> out{to};
    for (int at = last; at >= 0; at = came[static_cast<std::size_t>(at)]) out.push_back(node_at(city, at));
    out.push_back(from);
    std::reverse(out.begin(), out.end());
    // A node the way only touches to come back (the far end of the start or the end road) is
    // left out: the rider turns off the road there, not beyond it.
    auto on_segment = [](Vec2 a, Vec2 b, Vec2 p) {
        const Vec2 ab = b - a;
        const float t = dot2(p - a, ab) / std::max(1e-6f, dot2(ab, ab));
        return t > 0 && t < 1;
    };
    if (out.size() >= 3 && on_segment(out[1], out[2], out[0])) out.erase(out.begin() + 1);
    if (out.size() >= 3 && on_segment(out[out.size() - 3], out[out.size() - 2], out.back()))
        out.erase(out.end() - 2);
    // On and off the roads where they are nearest, not across a block.
    if (const Vec2 on = onto_edge(city, se, from); (on - from).length() > 1 && (on - out[1]).length() > 1)
        out.insert(out.begin() + 1, on);
    if (const Vec2 off = onto_edge(city, ee, to);
        (off - to).length() > 1 && (off - out[out.size() - 2]).length() > 1)
        out.insert(out.end() - 1, off);
    return out;
}

std::vector<Vec2> keep_right(const std::vector<Vec2>& route, float offset) {
    std::vector<Vec2> out = route;
    auto right_of = [](Vec2 d) {
        const float l = d.length();
        return l > 1e-6f ? Vec2{d.y / l, -d.x / l} : Vec2{};
    };
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        const Vec2 r1 = right_of(route[i] - route[i - 1]), r2 = right_of(route[i + 1] - route[i]);
        Vec2 miter = r1 + r2;
        const float l = miter.length();
        if (l < 1e-3f) continue;  // a turn right round: stay on the line
        miter = miter * (1 / l);
        // The corner of two offset lines lies along the mitre, farther out the sharper the turn.
        const float along = std::max(0.5f, dot2(miter, r1));
        out[i] = route[i] + miter * (offset / along);
    }
    return out;
}

}  // namespace pc
