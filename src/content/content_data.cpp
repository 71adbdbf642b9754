#include "content/content_data.hpp"

#include "content/city/city_generator.hpp"
#include "content/operations.hpp"
#include "core/asset_folder.hpp"
#include "platform/background_work.hpp"
#include "platform/log.hpp"
#include "platform/ui/ui_event_system.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <future>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>

namespace pc {
namespace {

using json = nlohmann::json;

// Reads one file, remembering where in it each value is, so that every fault names the file,
// the JSON path and what was expected there.
class FileReader {
public:
    // Keeps a reference to the caller's error list, which must outlive the reader. load_content
    // passes the errors of the GameContent being filled, so a fault recorded here at once changes
    // the c.errors.size() that read_missions compares.
    FileReader(std::string file, std::vector<std::string>& errors)
        : file_(std::move(file)), errors_(errors) {}

    // Gives entries such as "bikes.json: $.bikes[2].price: missing". The path is not tracked here;
    // each caller extends its own as it goes down into the document.
    void fail(const std::string& path, const std::string& expected) {
        errors_.push_back(fmt::format("{}: {}: {}", file_, path, expected));
    }

    // An object whose keys are all in `allowed`; unknown keys are faults (a misspelt key
    // would otherwise be silently ignored).
    bool object(const json& j, const std::string& path, std::initializer_list<const char*> allowed) {
        return object(j, path, std::span<const char* const>(allowed.begin(), allowed.size()));
    }
    bool object(const json& j, const std::string& path, std::span<const char* const> allowed) {
        if (!j.is_object()) {
            fail(path, "expected an object");
            return false;
        }
        for (const auto& [key, value] : j.items()) {
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
                fail(path + "." + key, "unknown key");
        }
        return true;
    }

    // Returns a pointer into the document, valid only while that document lives. Null means the
    // key is absent, which is a fault only when it is required. A key present with a JSON null
    // still yields a pointer, and the caller's type check then rejects it.
    const json* field(const json& j, const std::string& path, const char* key, bool required) {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) fail(path + "." + key, "missing");
            return nullptr;
        }
        return &*it;
    }

    // Returns an empty string on any fault, and callers use that to skip follow-up checks on a
    // value already reported. With required false an absent key is accepted, but a key that is
    // present must still hold a non-empty string.
    std::string text(const json& j, const std::string& path, const char* key, bool required = true) {
        const json* v = field(j, path, key, required);
        if (!v) return {};
        if (!v->is_string() || v->get_ref<const std::string&>().empty()) {
            fail(path + "." + key, "expected a non-empty string");
            return {};
        }
        return v->get<std::string>();
    }

    // Accepts whole and fractional JSON numbers, both bounds included. An absent, mistyped or
    // out-of-range value gives the fallback, which is not itself checked against the bounds:
    // required_speed_kmh uses 0 with a range of 10 to 400 to mark a value that was not read.
    double number(const json& j, const std::string& path, const char* key, double lo, double hi,
                  double fallback, bool required = true) {
        const json* v = field(j, path, key, required);
        if (!v) return fallback;
        if (!v->is_number()) {
            fail(path + "." + key, fmt::format("expected a number from {} to {}", lo, hi));
            return fallback;
        }
        const double d = v->get<double>();
        // Written as a negated "inside" test so that a NaN, for which every comparison is false,
        // is refused too.
        if (!(d >= lo && d <= hi)) {
            fail(path + "." + key, fmt::format("expected a number from {} to {}, found {}", lo, hi, d));
            return fallback;
        }
        return d;
    }

    // Tests the JSON type, so 5 is accepted and 5.0 is a fault.
    int whole(const json& j, const std::string& path, const char* key, int lo, int hi, int fallback,
              bool required = true) {
        const json* v = field(j, path, key, required);
        if (!v) return fallback;
        if (!v->is_number_integer()) {
            fail(path + "." + key, fmt::format("expected a whole number from {} to {}", lo, hi));
            return fallback;
        }
        // The range is checked at 64 bits and the value narrowed only afterwards, so 5000000000 is
        // reported as too large instead of wrapping to some valid int.
        const auto d = v->get<long long>();
        if (d < lo || d > hi) {
            fail(path + "." + key, fmt::format("expected a whole number from {} to {}, found {}", lo, hi, d));
            return fallback;
        }
        return static_cast<int>(d);
    }

    // Flags are always optional: an absent key gives the fallback without a fault, while 0, 1 or
    // "true" in its place is a fault.
    bool flag(const json& j, const std::string& path, const char* key, bool fallback) {
        const json* v = field(j, path, key, false);
        if (!v) return fallback;
        if (!v->is_boolean()) {
            fail(path + "." + key, "expected true or false");
            return fallback;
        }
        return v->get<bool>();
    }

    // [x, y, z] (or [x, y] for a Vec2, or [r, g, b] for a colour), each within ±limit.
    std::optional<std::vector<float>> numbers(const json& v, const std::string& path, std::size_t n,
                                              double lo, double hi) {
        bool ok = v.is_array() && v.size() == n;
        std::vector<float> out;
        // The test on ok ends the loop at the first bad element and keeps v[i] from being read
        // when the size is wrong. The array gets one fault as a whole, without the index of the
        // bad element.
        for (std::size_t i = 0; ok && i < n; ++i) {
            ok = v[i].is_number() && v[i].get<double>() >= lo && v[i].get<double>() <= hi;
            if (ok) out.push_back(v[i].get<float>());
        }
        if (!ok) {
            fail(path, fmt::format("expected an array of {} numbers from {} to {}", n, lo, hi));
            return std::nullopt;
        }
        return out;
    }

    // One bad component discards the whole vector for the fallback; good components are not kept.
    Vec3 vec3(const json& j, const std::string& path, const char* key, double lo, double hi, Vec3 fallback,
              bool required = true) {
        const json* v = field(j, path, key, required);
        if (!v) return fallback;
        auto n = numbers(*v, path + "." + key, 3, lo, hi);
        return n ? Vec3{(*n)[0], (*n)[1], (*n)[2]} : fallback;
    }

    // Always required, and gives (0, 0) after a fault.
    Vec2 vec2(const json& j, const std::string& path, const char* key, double lo, double hi) {
        const json* v = field(j, path, key, true);
        if (!v) return {};
        auto n = numbers(*v, path + "." + key, 2, lo, hi);
        return n ? Vec2{(*n)[0], (*n)[1]} : Vec2{};
    }

    // Takes three components from 0 to 1, not 0 to 255, and sets alpha to 1. White stands in after
    // a fault.
    Color colour(const json& j, const std::string& path, const char* key) {
        const json* v = field(j, path, key, true);
        if (!v) return Color::white();
        auto n = numbers(*v, path + "." + key, 3, 0, 1);
        return n ? Color{(*n)[0], (*n)[1], (*n)[2], 1} : Color::white();
    }

    // The array under `key` of the document's top-level object.
    const json* list(const json& doc, const char* key) {
        // Null covers both an absent key and a value of another type; the fault is recorded by
        // then, so callers just return.
        const json* v = field(doc, "$", key, true);
        if (v && !v->is_array()) {
            fail(std::string("$.") + key, "expected an array");
            return nullptr;
        }
        return v;
    }

    // Names must be unique within a list: scripts and tests find objects by name.
    void unique(std::set<std::string>& names, const std::string& name, const std::string& path) {
        // An empty name is skipped because text() has already reported it; otherwise two nameless
        // entries would also be called duplicates.
        if (!name.empty() && !names.insert(name).second)
            fail(path, fmt::format("duplicate name \"{}\"", name));
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

constexpr double kFar = 10000;  // metres: no position of the game lies farther out

// Opens in binary mode so the parser gets the bytes unchanged. Both kinds of failure name the file
// alone, since there is no JSON path to give yet.
std::optional<json> read_json(const std::filesystem::path& file, std::vector<std::string>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back(fmt::format("{}: the file is missing or cannot be read", file.filename().string()));
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The false turns off exceptions: bad syntax yields a discarded value, tested below. An empty
    // file ends up there as well.
    json doc = json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        errors.push_back(fmt::format("{}: not valid JSON", file.filename().string()));
        return std::nullopt;
    }
    return doc;
}

// A model named relative to the assets folder (the content folder's parent), kept inside it;
// empty when it does not name a model file there.
std::filesystem::path model_file(const std::filesystem::path& content_folder, const std::string& name) {
    const std::filesystem::path rel(name);
    if (rel.is_absolute() || rel.empty()) return {};
    // Refuses ".." at any position, even where the path would lead back inside, as in
    // "models/../a.glb".
    for (const auto& step : rel)
        if (step == "..") return {};
    // The comparison is case-sensitive, so "bike.GLB" is refused.
    if (rel.extension() != ".gltf" && rel.extension() != ".glb") return {};
    std::error_code ec;
    // With the content folder "assets/content", the name "models/a.glb" becomes
    // "assets/models/a.glb". The error_code overload below makes a failed lookup count as no file
    // instead of throwing.
    std::filesystem::path file = content_folder.parent_path() / rel;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    return file;
}

void read_bikes(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"bikes", "helmets"})) return;
    if (const json* helmets = r.field(doc, "$", "helmets", false)) {
        for (std::size_t i = 0; helmets->is_array() && i < helmets->size(); ++i)
            if (auto n = r.numbers((*helmets)[i], fmt::format("$.helmets[{}]", i), 3, 0, 1))
                c.helmets.push_back({(*n)[0], (*n)[1], (*n)[2], 1});
        if (!helmets->is_array()) r.fail("$.helmets", "expected an array");
    }
    const json* list = r.list(doc, "bikes");
    if (!list) return;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& b = (*list)[i];
        const std::string p = fmt::format("$.bikes[{}]", i);
        if (!r.object(
                b, p,
                {"name", "class", "price", "owned", "unlock_videos", "model", "colour", "tuning", "engine"}))
            continue;
        BikeContent bike;
        bike.name = r.text(b, p, "name");
        bike.tuning.name = bike.name;
        r.unique(names, bike.name, p + ".name");
        bike.bike_class = r.text(b, p, "class");
        bike.price = r.whole(b, p, "price", 0, 10'000'000, 0);
        bike.owned = r.flag(b, p, "owned", false);
        bike.unlock_videos = r.whole(b, p, "unlock_videos", 0, 50, 0, false);
        bike.model = r.text(b, p, "model");
        if (!bike.model.empty() && bike.model != "motorbike") {
            bike.model_file = model_file(c.folder, bike.model);
            if (bike.model_file.empty())
                r.fail(p + ".model", fmt::format("expected \"motorbike\" or a .gltf or .glb file under the "
                                                 "assets folder, found \"{}\"",
                                                 bike.model));
        }
        bike.colour = r.colour(b, p, "colour");
        const json* t = r.field(b, p, "tuning", true);
        const std::string tp = p + ".tuning";
        if (t && r.object(*t, tp,
                          {"mass", "acceleration", "top_speed", "brake", "handling", "grip", "max_lean",
                           "gears", "idle_rpm", "redline_rpm"})) {
            bike.tuning.mass = static_cast<float>(r.number(*t, tp, "mass", 50, 1000, 200));
            bike.tuning.acceleration = static_cast<float>(r.number(*t, tp, "acceleration", 0.5, 30, 7));
            bike.tuning.top_speed = static_cast<float>(r.number(*t, tp, "top_speed", 5, 120, 38));
            bike.tuning.brake = static_cast<float>(r.number(*t, tp, "brake", 1, 50, 14));
            bike.tuning.handling = static_cast<float>(r.number(*t, tp, "handling", 0.1, 5, 1));
            bike.tuning.grip = static_cast<float>(r.number(*t, tp, "grip", 0.1, 5, 1.1));
            bike.tuning.max_lean = static_cast<float>(r.number(*t, tp, "max_lean", 0, 80, 45));
            bike.tuning.gears = r.whole(*t, tp, "gears", 1, 8, 5, false);
            bike.tuning.idle_rpm = static_cast<float>(r.number(*t, tp, "idle_rpm", 500, 5000, 1500, false));
            bike.tuning.redline_rpm =
                static_cast<float>(r.number(*t, tp, "redline_rpm", 3000, 20000, 9000, false));
            if (bike.tuning.redline_rpm <= bike.tuning.idle_rpm)
                r.fail(tp + ".redline_rpm", "expected more than idle_rpm");
        }
        const std::string ep = p + ".engine";
        if (const json* e = r.field(b, p, "engine", false);
            e && r.object(*e, ep, {"note_hz", "saw", "square", "sub"})) {
            EngineVoice& v = bike.engine;
            v.note_hz = static_cast<float>(r.number(*e, ep, "note_hz", 15, 200, v.note_hz));
            v.saw = static_cast<float>(r.number(*e, ep, "saw", 0, 1, v.saw));
            v.square = static_cast<float>(r.number(*e, ep, "square", 0, 1, v.square));
            v.sub = static_cast<float>(r.number(*e, ep, "sub", 0, 1, v.sub));
            if (v.saw + v.square + v.sub < 0.05f)
                r.fail(ep, "expected saw, square and sub to add up to 0.05 or more");
        }
        if (i == 0 && !bike.owned)
            r.fail(p + ".owned", "expected true: the first bike is owned from the start");
        if (!bike.owned && bike.price == 0 && bike.unlock_videos == 0)
            r.fail(p + ".price", "expected a price or unlock_videos for a bike not owned from the start");
        if (!bike.name.empty()) c.bikes.push_back(std::move(bike));
    }
    if (c.bikes.empty()) r.fail("$.bikes", "expected at least one bike");
}

// The roles each kind of mission needs, with how many of each (0: any number but at least one).
struct RoleRule {
    const char* role;
    int count;
};

// An empty result means the kind is unknown; the caller reports that and then skips its role
// checks. A new kind needs an entry here and in the list of kinds in the caller's message.
std::vector<RoleRule> roles_of(const std::string& kind) {
    if (kind == "checkpoints") return {{"checkpoint", 0}};
    if (kind == "collect") return {{"parcel", 0}};
    if (kind == "speed_gate") return {{"gate", 1}};
    if (kind == "follow") return {{"car", 1}, {"car_start", 1}, {"finish_line", 1}};
    if (kind == "ram") return {{"car", 1}, {"car_start", 1}};
    return {};
}

// Allows half a metre beyond the box and ignores its yaw. Along z the larger of the two ground
// sides counts: a box of size {8, 4, 1} at the origin accepts points up to 4.5 from the centre on
// both x and z.
bool inside(Vec3 p, const MissionObject& box) {
    // The route's points are on the ground; the box's height does not matter.
    return std::abs(p.x - box.position.x) <= box.size.x / 2 + 0.5f &&
           std::abs(p.z - box.position.z) <= std::max(box.size.z, box.size.x) / 2 + 0.5f;
}

void read_career(const json& doc, FileReader& r, GameContent& c) {
    const json* career = r.field(doc, "$", "career", true);
    if (!career || !r.object(*career, "$.career", {"wins_per_level", "tiers"})) return;
    c.wins_per_level = r.whole(*career, "$.career", "wins_per_level", 1, 100, 10);
    const json* tiers = r.list(*career, "tiers");
    if (!tiers) return;
    for (std::size_t i = 0; i < tiers->size(); ++i) {
        const json& t = (*tiers)[i];
        const std::string p = fmt::format("$.career.tiers[{}]", i);
        if (!r.object(t, p, {"name", "level"})) continue;
        CareerTier tier{r.text(t, p, "name"), r.whole(t, p, "level", 1, 1000, 1)};
        if (!c.tiers.empty() && tier.level < c.tiers.back().level)
            r.fail(p + ".level", fmt::format("expected a level of at least {}, the tier's before, found {}",
                                             c.tiers.back().level, tier.level));
        c.tiers.push_back(std::move(tier));
    }
    if (c.tiers.empty()) r.fail("$.career.tiers", "expected at least one tier");
}

void read_missions(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"career", "missions"})) return;
    read_career(doc, r, c);
    const json* list = r.list(doc, "missions");
    if (!list) return;
    std::set<std::string> object_names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& m = (*list)[i];
        const std::string p = fmt::format("$.missions[{}]", i);
        if (!r.object(m, p,
                      {"kind", "tier", "title", "short_description", "description", "win", "time_limit",
                       "zone", "objects", "route", "route_start", "route_loops", "follow",
                       "required_speed_kmh", "safe_distance", "preview"}))
            continue;
        MissionContent mission;
        const std::size_t errors_before = c.errors.size();
        mission.kind = r.text(m, p, "kind");
        const auto rules = roles_of(mission.kind);
        if (!mission.kind.empty() && rules.empty())
            r.fail(p + ".kind",
                   fmt::format("expected checkpoints, collect, speed_gate, follow or ram, found \"{}\"",
                               mission.kind));
        mission.tier = r.whole(m, p, "tier", 0, std::max(0, static_cast<int>(c.tiers.size()) - 1), 0, false);
        mission.title = r.text(m, p, "title");
        mission.short_description = r.text(m, p, "short_description");
        mission.description = r.text(m, p, "description");
        mission.win = r.whole(m, p, "win", 1, 1'000'000, 0);
        mission.time_limit = static_cast<float>(r.number(m, p, "time_limit", 0, 3600, 0, false));
        if (const json* z = r.field(m, p, "zone", true);
            z && r.object(*z, p + ".zone", {"position", "size"})) {
            mission.zone_position = r.vec3(*z, p + ".zone", "position", -kFar, kFar, {});
            mission.zone_size = r.vec3(*z, p + ".zone", "size", 0.5, 100, {8, 4, 8});
        }
        if (const json* objs = r.field(m, p, "objects", true)) {
            if (!objs->is_array()) r.fail(p + ".objects", "expected an array");
            for (std::size_t k = 0; objs->is_array() && k < objs->size(); ++k) {
                const json& o = (*objs)[k];
                const std::string op = fmt::format("{}.objects[{}]", p, k);
                if (!r.object(o, op, {"name", "role", "position", "yaw", "size"})) continue;
                MissionObject obj;
                obj.name = r.text(o, op, "name");
                r.unique(object_names, obj.name, op + ".name");
                // Scripts and tests find a mission's objects by its number in the name.
                if (const std::string prefix = fmt::format("Mission{}", i);
                    !obj.name.empty() && obj.name.rfind(prefix, 0) != 0)
                    r.fail(op + ".name",
                           fmt::format("expected a name starting \"{}\", found \"{}\"", prefix, obj.name));
                obj.role = r.text(o, op, "role");
                if (!obj.role.empty() &&
                    std::none_of(rules.begin(), rules.end(),
                                 [&](const RoleRule& rule) { return obj.role == rule.role; }) &&
                    !rules.empty())
                    r.fail(op + ".role", fmt::format("expected a role of a {} mission, found \"{}\"",
                                                     mission.kind, obj.role));
                obj.position = r.vec3(o, op, "position", -kFar, kFar, {});
                obj.yaw = static_cast<float>(r.number(o, op, "yaw", -360, 360, 0, false));
                obj.size = r.vec3(o, op, "size", 0.1, 100, {1, 1, 1}, false);
                mission.objects.push_back(std::move(obj));
            }
        }
        for (const RoleRule& rule : rules) {
            const auto n = static_cast<int>(mission.with_role(rule.role).size());
            if (n == 0 || (rule.count > 0 && n != rule.count))
                r.fail(p + ".objects", rule.count > 0
                                           ? fmt::format("expected {} object with role \"{}\", found {}",
                                                         rule.count, rule.role, n)
                                           : fmt::format("expected objects with role \"{}\"", rule.role));
        }
        if (const json* route = r.field(m, p, "route", mission.kind == "follow" || mission.kind == "ram")) {
            if (!route->is_array() || route->size() < 2)
                r.fail(p + ".route", "expected an array of at least 2 points");
            for (std::size_t k = 0; route->is_array() && k < route->size(); ++k)
                if (auto n = r.numbers((*route)[k], fmt::format("{}.route[{}]", p, k), 3, -kFar, kFar))
                    mission.route.push_back({(*n)[0], (*n)[1], (*n)[2]});
        }
        if (const json* preview = r.field(m, p, "preview", true)) {
            if (!preview->is_array() || preview->size() < 2)
                r.fail(p + ".preview", "expected an array of at least 2 points");
            for (std::size_t k = 0; preview->is_array() && k < preview->size(); ++k)
                if (auto n = r.numbers((*preview)[k], fmt::format("{}.preview[{}]", p, k), 3, -kFar, kFar))
                    mission.preview.push_back({(*n)[0], (*n)[1], (*n)[2]});
        }
        mission.route_start = r.whole(m, p, "route_start", 0,
                                      std::max(0, static_cast<int>(mission.route.size()) - 1), 0, false);
        mission.route_loops = r.flag(m, p, "route_loops", false);
        mission.follow = r.text(m, p, "follow");
        if (!mission.follow.empty() && !mission.object(mission.follow))
            r.fail(p + ".follow",
                   fmt::format("expected the name of one of this mission's objects, found \"{}\"",
                               mission.follow));
        if (mission.kind == "speed_gate") {
            mission.required_speed_kmh = static_cast<float>(r.number(m, p, "required_speed_kmh", 10, 400, 0));
            // The offer must state the speed as the player reads it.
            const std::string wanted = fmt::format("{} km/h", std::lround(mission.required_speed_kmh));
            if (mission.required_speed_kmh > 0 && mission.description.find(wanted) == std::string::npos)
                r.fail(p + ".description", fmt::format("expected the speed to reach, \"{}\"", wanted));
        }
        if (mission.kind == "follow") {
            mission.safe_distance = static_cast<float>(r.number(m, p, "safe_distance", 5, 1000, 100));
            // The courier must end its drive on the finish line, or the mission can never be won.
            const auto finish = mission.with_role("finish_line");
            if (!mission.route.empty() && finish.size() == 1 && !inside(mission.route.back(), *finish[0]))
                r.fail(p + ".route", "expected the last point to lie on the finish_line object");
        }
        if (c.errors.size() == errors_before) c.missions.push_back(std::move(mission));
    }
}

// The array order is the order of the days. A day with a bad amount or icon is still stored, with
// 0 or white, so later days keep their positions; only an entry that is not an object is left out.
void read_rewards(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"wait_hours", "days"})) return;
    c.reward_wait_hours = static_cast<float>(r.number(doc, "$", "wait_hours", 0.01, 24 * 30, 24));
    const json* list = r.list(doc, "days");
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& d = (*list)[i];
        const std::string p = fmt::format("$.days[{}]", i);
        if (!r.object(d, p, {"amount", "icon"})) continue;
        RewardDay day;
        day.amount = r.whole(d, p, "amount", 1, 1'000'000, 0);
        day.icon = r.colour(d, p, "icon");
        c.reward_days.push_back(day);
    }
    if (c.reward_days.empty()) r.fail("$.days", "expected at least one day");
}

// Items are stored even when a field is faulty, so c.shop may hold empty labels or fallback
// positions alongside entries in c.errors.
void read_shop(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"items"})) return;
    const json* list = r.list(doc, "items");
    if (!list) return;
    static constexpr const char* kGrants[] = {"SilverPack", "BronzePack",     "GoldPack",
                                              "RemoveAds",  "UnlockAllBikes", "SpecialOffer"};
    std::set<std::string> names;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& d = (*list)[i];
        const std::string p = fmt::format("$.items[{}]", i);
        if (!r.object(d, p, {"name", "grant", "label", "position"})) continue;
        ShopItem item;
        item.name = r.text(d, p, "name");
        r.unique(names, item.name, p + ".name");
        const std::string grant = r.text(d, p, "grant");
        // The list in the message is written out by hand and must be changed together with
        // kGrants.
        if (!grant.empty() && std::find(std::begin(kGrants), std::end(kGrants), grant) == std::end(kGrants))
            r.fail(p + ".grant", fmt::format("expected one of SilverPack, BronzePack, GoldPack, RemoveAds, "
                                             "UnlockAllBikes, SpecialOffer; found \"{}\"",
                                             grant));
        // A grant of "GoldPack" gives "MainmenuManager.GoldPack", so the grant names are part of
        // the operation names and cannot be renamed in one place alone.
        item.operation = "MainmenuManager." + grant;
        item.label = r.text(d, p, "label");
        item.position = r.vec2(d, p, "position", -960, 960);
        c.shop.push_back(std::move(item));
    }
}

void read_city(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"half_extent", "buildings", "props", "helicopter", "ramps"})) return;
    const double half = r.number(doc, "$", "half_extent", 50, 5000, 320);
    c.city.half_extent = {static_cast<float>(half), static_cast<float>(half)};
    c.city.helicopter = r.vec3(doc, "$", "helicopter", -kFar, kFar, {0, 60, 0}, false);
    if (const json* list = r.list(doc, "buildings")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& b = (*list)[i];
            const std::string p = fmt::format("$.buildings[{}]", i);
            if (!r.object(b, p, {"centre", "size"})) continue;
            const Vec3 size = r.vec3(b, p, "size", 1, 500, {});
            const Vec2 centre = r.vec2(b, p, "centre", -half, half);
            c.city.buildings.push_back({{centre.x, size.y / 2, centre.y}, size});
        }
    }
    if (const json* props = r.field(doc, "$", "props", false)) {
        std::set<std::string> names;
        for (std::size_t i = 0; props->is_array() && i < props->size(); ++i) {
            const json& b = (*props)[i];
            const std::string p = fmt::format("$.props[{}]", i);
            if (!r.object(b, p, {"name", "position"})) continue;
            CityContent::Prop prop;
            prop.name = r.text(b, p, "name");
            r.unique(names, prop.name, p + ".name");
            prop.position = r.vec3(b, p, "position", -half, half, {});
            c.city.props.push_back(std::move(prop));
        }
        if (!props->is_array()) r.fail("$.props", "expected an array");
    }
    if (const json* ramps = r.field(doc, "$", "ramps", false)) {
        for (std::size_t i = 0; ramps->is_array() && i < ramps->size(); ++i) {
            const json& b = (*ramps)[i];
            const std::string p = fmt::format("$.ramps[{}]", i);
            if (!r.object(b, p, {"start", "yaw", "length", "width", "height"})) continue;
            CityRamp ramp;
            ramp.start = r.vec2(b, p, "start", -half, half);
            ramp.yaw = static_cast<float>(r.number(b, p, "yaw", -360, 360, 0));
            ramp.length = static_cast<float>(r.number(b, p, "length", 2, 100, 10));
            ramp.width = static_cast<float>(r.number(b, p, "width", 1, 50, 6));
            // No steeper than one in one: a bike cannot ride up a wall.
            ramp.height = static_cast<float>(r.number(b, p, "height", 0.2, ramp.length, 2));
            c.city.ramps.push_back(ramp);
        }
        if (!ramps->is_array()) r.fail("$.ramps", "expected an array");
    }
}

DistrictKind district_kind(FileReader& r, const std::string& path, const std::string& kind) {
    static constexpr std::pair<const char*, DistrictKind> kKinds[] = {
        {"downtown", DistrictKind::Downtown}, {"midtown", DistrictKind::Midtown},
        {"old_town", DistrictKind::OldTown},  {"residential", DistrictKind::Residential},
        {"park", DistrictKind::Park},         {"harbour", DistrictKind::Harbour}};
    for (auto [name, k] : kKinds)
        if (kind == name) return k;
    r.fail(path, fmt::format("expected one of downtown, midtown, old_town, residential, park, harbour; "
                             "found \"{}\"",
                             kind));
    return DistrictKind::Midtown;
}

// The surfaces' and street furniture's colours: every one named, each [r, g, b] from 0 to 1.
void read_city_palette(const json& doc, FileReader& r, CityPalette& out) {
    std::vector<const char*> keys{"cars", "containers"};
    for (const CityPalette::Named& n : CityPalette::kNamed) keys.push_back(n.key);
    const json* palette = r.field(doc, "$", "palette", true);
    if (!palette || !r.object(*palette, "$.palette", keys)) return;
    for (const CityPalette::Named& n : CityPalette::kNamed)
        out.*n.colour = r.colour(*palette, "$.palette", n.key);
    for (auto [key, list] : {std::pair{"cars", &out.cars}, std::pair{"containers", &out.containers}}) {
        const std::string p = fmt::format("$.palette.{}", key);
        const json* colours = r.field(*palette, "$.palette", key, true);
        if (!colours) continue;
        if (!colours->is_array() || colours->empty() || colours->size() > CityPalette::kMaxVariants) {
            r.fail(p,
                   fmt::format("expected an array of 1 to {} [r, g, b] colours", CityPalette::kMaxVariants));
            continue;
        }
        list->clear();
        for (std::size_t k = 0; k < colours->size(); ++k)
            if (auto n = r.numbers((*colours)[k], fmt::format("{}[{}]", p, k), 3, 0, 1))
                list->push_back({(*n)[0], (*n)[1], (*n)[2], 1});
    }
}

// The generated city's plan. The generator needs the whole of it, so any fault drops the plan.
void read_districts(const json& doc, FileReader& r, GameContent& c) {
    const std::size_t faults = c.errors.size();
    if (!r.object(doc, "$",
                  {"seed", "half_size", "ring", "block", "canal", "districts", "landmarks", "helicopter",
                   "traffic_cars", "palette"}))
        return;
    CityPlan plan;
    plan.seed = static_cast<std::uint32_t>(r.whole(doc, "$", "seed", 0, 2147483647, 1));
    plan.half_size = static_cast<float>(r.number(doc, "$", "half_size", 500, 5000, 1300));
    plan.ring =
        static_cast<float>(r.number(doc, "$", "ring", 200, plan.half_size - 50, plan.half_size - 100));
    plan.block = static_cast<float>(r.number(doc, "$", "block", 60, 400, 100));
    if (std::fmod(plan.ring, plan.block) != 0)
        r.fail("$.ring",
               fmt::format("expected a whole number of blocks ({} m), found {}", plan.block, plan.ring));
    if (const json* canal = r.field(doc, "$", "canal", true);
        canal && r.object(*canal, "$.canal", {"z", "bridges"})) {
        plan.canal_z =
            static_cast<float>(r.number(*canal, "$.canal", "z", -plan.ring, plan.ring - plan.block, 0));
        if (std::fmod(std::abs(plan.canal_z), plan.block) != 0)
            r.fail("$.canal.z", "expected a main road's position (a multiple of the block)");
        const json* bridges = r.field(*canal, "$.canal", "bridges", true);
        for (std::size_t i = 0; bridges && bridges->is_array() && i < bridges->size(); ++i) {
            const json& b = (*bridges)[i];
            const std::string p = fmt::format("$.canal.bridges[{}]", i);
            if (!b.is_number() || std::abs(b.get<double>()) >= plan.ring ||
                std::fmod(std::abs(b.get<double>()), plan.block) != 0)
                r.fail(p, "expected the x of a main road inside the ring");
            else
                plan.bridges.push_back(b.get<float>());
        }
        if (bridges && (!bridges->is_array() || bridges->size() < 2))
            r.fail("$.canal.bridges", "expected an array of at least two bridges");
    }
    if (const json* list = r.list(doc, "districts")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& d = (*list)[i];
            const std::string p = fmt::format("$.districts[{}]", i);
            if (!r.object(d, p, {"name", "kind", "min", "max", "height", "colours"})) continue;
            District district;
            district.name = r.text(d, p, "name");
            district.kind = district_kind(r, p + ".kind", r.text(d, p, "kind"));
            district.min = r.vec2(d, p, "min", -plan.half_size, plan.half_size);
            district.max = r.vec2(d, p, "max", -plan.half_size, plan.half_size);
            if (district.max.x <= district.min.x || district.max.y <= district.min.y)
                r.fail(p + ".max", "expected a corner beyond min on both axes");
            if (const json* h = r.field(d, p, "height", true))
                if (auto n = r.numbers(*h, p + ".height", 2, 2, 400)) {
                    district.height_min = std::min((*n)[0], (*n)[1]);
                    district.height_max = std::max((*n)[0], (*n)[1]);
                }
            const json* colours = r.field(d, p, "colours", true);
            for (std::size_t k = 0; colours && colours->is_array() && k < colours->size(); ++k)
                if (auto n = r.numbers((*colours)[k], fmt::format("{}.colours[{}]", p, k), 3, 0, 1))
                    district.colours.push_back({(*n)[0], (*n)[1], (*n)[2], 1});
            if (district.colours.empty()) r.fail(p + ".colours", "expected an array of [r, g, b] colours");
            plan.districts.push_back(std::move(district));
        }
        if (list->empty()) r.fail("$.districts", "expected at least one district");
    }
    if (const json* list = r.list(doc, "landmarks")) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& l = (*list)[i];
            const std::string p = fmt::format("$.landmarks[{}]", i);
            if (!r.object(l, p, {"kind", "position"})) continue;
            Landmark mark{r.text(l, p, "kind"), r.vec2(l, p, "position", -plan.ring, plan.ring)};
            if (mark.kind != "tower" && mark.kind != "ferris_wheel" && mark.kind != "stadium")
                r.fail(p + ".kind",
                       fmt::format("expected tower, ferris_wheel or stadium; found \"{}\"", mark.kind));
            plan.landmarks.push_back(std::move(mark));
        }
    }
    if (const json* h = r.field(doc, "$", "helicopter", true);
        h && r.object(*h, "$.helicopter", {"centre", "radius"})) {
        plan.helicopter_centre =
            r.vec3(*h, "$.helicopter", "centre", -plan.half_size, plan.half_size, {0, 90, 0});
        plan.helicopter_radius =
            static_cast<float>(r.number(*h, "$.helicopter", "radius", 10, plan.ring, 200));
    }
    plan.traffic_cars = r.whole(doc, "$", "traffic_cars", 0, 200, 40);
    read_city_palette(doc, r, plan.palette);
    if (c.errors.size() == faults) c.city.plan = std::move(plan);
}

// Every caption the code shows that is the game's own; texts.json must give each. It may give
// others only for the layouts to name.
constexpr const char* kTextKeys[] = {
    "previous",
    "next",
    "play",
    "buy",
    "watch_video",
    "bar_speed",
    "bar_acceleration",
    "bar_handling",
    "bar_braking",
    "kmh",
    "mph",
    "not_enough_cash",
    "back",
    "close",
    "daily_reward",
    "pellacourt",
    "settings",
    "shop",
    "exit",
    "free_cash",
    "rate_us",
    "more_games",
    "music",
    "effects",
    "loading",
    "quit_question",
    "yes",
    "no",
    "pause",
    "double_fuel",
    "too_slow",
    "accept",
    "decline",
    "mission_complete",
    "continue",
    "mission_failed",
    "restart",
    "paused",
    "resume",
    "menu",
    "garage",
    "out_of_fuel",
    "refill",
    "mission_complete_popup",
    "mission_failed_popup",
    "loading_caption",
    "settings_display",
    "settings_riding",
    "window_mode",
    "resolution",
    "vsync",
    "frame_cap",
    "quality",
    "units",
    "camera_distance",
    "field_of_view",
    "rumble",
    "touch_controls",
    "safe_area",
    "tilt_steering",
    "tilt_centre",
    "throttle",
    "brake",
    "steer_left",
    "steer_right",
    "shift",
    "reset_controls",
    "reset",
    "menu_up",
    "menu_down",
    "menu_left",
    "menu_right",
    "menu_confirm",
    "menu_back",
    "helmet",
    "level",
};

void read_texts(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"texts"})) return;
    const json* t = r.field(doc, "$", "texts", true);
    if (!t) return;
    if (!t->is_object()) {
        r.fail("$.texts", "expected an object of captions");
        return;
    }
    // A key neither the code nor a layout uses is found once the layouts are read.
    for (const auto& [key, value] : t->items()) {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            r.fail("$.texts." + key, "expected a non-empty string");
        else
            c.texts.emplace(key, value.get<std::string>());
    }
    for (const char* k : kTextKeys)
        if (!t->contains(k)) r.fail(std::string("$.texts.") + k, "missing");
}

// The styles every screen uses; theme.json must give each.
constexpr const char* kStyleNames[] = {"backdrop", "panel",  "card",   "primary", "secondary",
                                       "confirm",  "danger", "reward", "hud",     "sample_ad"};
constexpr const char* kColourNames[] = {"text", "muted", "accent", "cash", "fuel", "health", "track"};
// Text smaller than this (in units of a 1080-unit-high screen) is hard to read on a phone.
constexpr double kSmallestText = 24;
// WCAG's ratio for body text.
constexpr float kTextContrast = 4.5f;

// "#rrggbb" or "#rrggbbaa".
std::optional<Color> hex_colour(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float out[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            const char ch = s[j];
            const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                          : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                   : -1;
            if (d < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(d);
        }
        out[k] = static_cast<float>(value) / 255.0f;
    }
    return Color{out[0], out[1], out[2], out[3]};
}

Color theme_colour(const json& j, FileReader& r, const std::string& path, const char* key) {
    const json* v = r.field(j, path, key, true);
    if (!v) return Color::white();
    auto c = hex_colour(*v);
    if (!c) r.fail(path + "." + key, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return c.value_or(Color::white());
}

// A translucent face is judged as it shows over black, the darkest a screen behind it gets.
Color over_black(Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, 1}; }

void read_theme(const json& doc, FileReader& r, GameContent& c) {
    if (!r.object(doc, "$", {"styles", "colours", "shape", "type", "motion", "tips"})) return;
    ThemeContent& t = c.theme;
    auto known = [](const auto& names, const std::string& n) {
        return std::any_of(std::begin(names), std::end(names), [&](const char* k) { return n == k; });
    };
    if (const json* styles = r.field(doc, "$", "styles", true);
        styles && r.object(*styles, "$.styles", kStyleNames)) {
        for (const auto& [name, v] : styles->items()) {
            const std::string p = "$.styles." + name;
            if (!known(kStyleNames, name) || !r.object(v, p, {"top", "bottom", "text"})) continue;
            ThemeStyle st{theme_colour(v, r, p, "top"), theme_colour(v, r, p, "bottom"),
                          theme_colour(v, r, p, "text")};
            for (const Color face : {st.top, st.bottom})
                if (const float k = contrast_ratio(st.text, over_black(face)); k < kTextContrast)
                    r.fail(p + ".text", fmt::format("expected a contrast of at least 4.5:1 against the "
                                                    "face, found {:.2f}:1",
                                                    k));
            t.styles[name] = st;
        }
    }
    for (const char* n : kStyleNames)
        if (!t.styles.contains(n)) r.fail(std::string("$.styles.") + n, "missing");
    if (const json* colours = r.field(doc, "$", "colours", true);
        colours && r.object(*colours, "$.colours", kColourNames)) {
        for (const char* n : kColourNames)
            if (colours->contains(n)) t.colours[n] = theme_colour(*colours, r, "$.colours", n);
    }
    for (const char* n : kColourNames)
        if (!t.colours.contains(n)) r.fail(std::string("$.colours.") + n, "missing");
    if (const json* s = r.field(doc, "$", "shape", true);
        s && r.object(*s, "$.shape",
                      {"corner_radius", "outline", "shadow_blur", "shadow_offset", "shadow_opacity"})) {
        t.corner_radius =
            static_cast<float>(r.number(*s, "$.shape", "corner_radius", 0, 80, t.corner_radius));
        t.outline = static_cast<float>(r.number(*s, "$.shape", "outline", 0, 12, t.outline));
        t.shadow_blur = static_cast<float>(r.number(*s, "$.shape", "shadow_blur", 0, 120, t.shadow_blur));
        t.shadow_offset = r.vec2(*s, "$.shape", "shadow_offset", -60, 60);
        t.shadow_opacity =
            static_cast<float>(r.number(*s, "$.shape", "shadow_opacity", 0, 1, t.shadow_opacity));
    }
    if (const json* s = r.field(doc, "$", "type", true);
        s && r.object(*s, "$.type", {"display", "title", "heading", "body", "caption"})) {
        auto size = [&](const char* key, float& out) {
            out = static_cast<float>(r.number(*s, "$.type", key, kSmallestText, 200, out));
        };
        size("display", t.display_size);
        size("title", t.title_size);
        size("heading", t.heading_size);
        size("body", t.body_size);
        size("caption", t.caption_size);
    }
    if (const json* s = r.field(doc, "$", "motion", true);
        s && r.object(*s, "$.motion", {"press_seconds", "panel_seconds", "hover_scale", "press_scale"})) {
        t.press_seconds =
            static_cast<float>(r.number(*s, "$.motion", "press_seconds", 0, 1, t.press_seconds));
        t.panel_seconds =
            static_cast<float>(r.number(*s, "$.motion", "panel_seconds", 0, 2, t.panel_seconds));
        t.hover_scale = static_cast<float>(r.number(*s, "$.motion", "hover_scale", 1, 1.3, t.hover_scale));
        t.press_scale = static_cast<float>(r.number(*s, "$.motion", "press_scale", 0.7, 1, t.press_scale));
    }
    if (const json* tips = r.list(doc, "tips")) {
        for (std::size_t i = 0; i < tips->size(); ++i) {
            const json& tip = (*tips)[i];
            if (!tip.is_string() || tip.get_ref<const std::string&>().empty())
                r.fail(fmt::format("$.tips[{}]", i), "expected a non-empty string");
            else
                t.tips.push_back(tip.get<std::string>());
        }
        if (t.tips.empty()) r.fail("$.tips", "expected at least one tip");
    }
}

// The objects each layout file may fill: the screens the scene builders make.
constexpr const char* kMenuScreens[] = {"Panels0", "Panels1", "Panels2",          "Panels3",
                                        "Panels4", "Panels5", "DailyRewardPanel", "DailyRewardItem"};
constexpr const char* kHudScreens[] = {"Canvas", "MissionReadouts"};
constexpr const char* kLayoutKinds[] = {"group", "label", "title",  "image",
                                        "card",  "icon",  "button", "popup"};
constexpr const char* kAnchors[] = {"centre", "stretch",     "top_left", "top_right",
                                    "top",    "bottom_left", "bottom",   "bottom_right"};
constexpr const char* kTypeScale[] = {"display", "title", "heading", "body", "caption"};
constexpr const char* kAlignments[] = {"left", "centre", "right"};
constexpr const char* kStyleParts[] = {"top", "bottom", "text"};
constexpr const char* kNodeKeys[] = {
    "name",      "kind",       "at",    "size",      "anchor", "text",          "value",    "font",
    "font_size", "font_scale", "align", "shrink_to", "colour", "bottom_colour", "style",    "icon",
    "radius",    "shadow",     "pass",  "fill",      "active", "bind",          "argument", "children"};
// A layout places its controls on a 1920x1080 canvas; nothing sits farther out than this.
constexpr double kCanvasReach = 2000;

template <class Names>
bool one_of(const Names& names, std::string_view n) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* k) { return n == k; });
}

template <class Names>
std::string listed(const Names& names) {
    std::string out;
    for (const char* n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// A layout's colour: a theme colour, a part of a theme style ("primary.bottom") or "#rrggbb".
bool layout_colour(std::string_view c) {
    if (c.starts_with('#')) return hex_colour(json(std::string(c))).has_value();
    const auto dot = c.find('.');
    if (dot == std::string_view::npos) return one_of(kColourNames, c);
    return one_of(kStyleNames, c.substr(0, dot)) && one_of(kStyleParts, c.substr(dot + 1));
}

class LayoutReader {
public:
    LayoutReader(FileReader& r, std::filesystem::path icons,
                 const std::map<std::string, std::string, std::less<>>& texts)
        : r_(r), icons_(std::move(icons)), texts_(texts) {
        for (auto& n : operation_names()) operations_.insert(std::move(n));
    }

    std::vector<LayoutNode> nodes(const json& list, const std::string& path) {
        std::vector<LayoutNode> out;
        if (!list.is_array()) {
            r_.fail(path, "expected an array of controls");
            return out;
        }
        // Scripts and the wiring find a control by its path of names, so siblings differ.
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string p = fmt::format("{}[{}]", path, i);
            auto n = node(list[i], p);
            if (!n) continue;
            r_.unique(names, n->name, p + ".name");
            out.push_back(std::move(*n));
        }
        return out;
    }

private:
    std::string choice(const json& d, const std::string& p, const char* key,
                       std::span<const char* const> names, std::string fallback) {
        if (!d.contains(key)) return fallback;
        const std::string v = r_.text(d, p, key, false);
        if (v.empty()) return fallback;
        if (!std::any_of(names.begin(), names.end(), [&](const char* n) { return v == n; })) {
            r_.fail(p + "." + key, fmt::format("expected one of {}; found \"{}\"", listed(names), v));
            return fallback;
        }
        return v;
    }

    LayoutColour colour(const json& d, const std::string& p, const char* key) {
        LayoutColour out;
        if (!d.contains(key)) return out;
        const json& v = d[key];
        if (v.is_array()) {
            if (auto n = r_.numbers(v, p + "." + key, v.size() == 4 ? 4 : 3, 0, 1))
                out.value = Color{(*n)[0], (*n)[1], (*n)[2], n->size() == 4 ? (*n)[3] : 1.0f};
            return out;
        }
        if (v.is_string() && layout_colour(v.get<std::string>())) {
            out.name = v.get<std::string>();
            return out;
        }
        r_.fail(p + "." + key, fmt::format("expected a theme colour ({}), a style's top, bottom or text "
                                           "(\"primary.bottom\"), \"#rrggbb\" or [r, g, b]; found {}",
                                           listed(kColourNames), v.dump()));
        return out;
    }

    // The set's drawings (.svg in the sources, .png installed), listed once per file.
    bool icon_exists(const std::string& icon) {
        if (!icon_names_) {
            icon_names_.emplace();
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(icons_, ec))
                if (e.path().extension() == ".svg" || e.path().extension() == ".png")
                    icon_names_->insert(e.path().stem().string());
        }
        return icon_names_->contains(icon);
    }

    std::optional<LayoutNode> node(const json& d, const std::string& p) {
        if (!r_.object(d, p, kNodeKeys)) return std::nullopt;
        LayoutNode n;
        n.name = r_.text(d, p, "name");
        n.kind = choice(d, p, "kind", kLayoutKinds, "");
        if (!d.contains("kind")) r_.fail(p + ".kind", "missing");
        if (n.name.empty() || n.kind.empty()) return std::nullopt;
        if (d.contains("at")) n.at = r_.vec2(d, p, "at", -kCanvasReach, kCanvasReach);
        n.anchor = choice(d, p, "anchor", kAnchors, "centre");
        // Only a stretched group takes its size from its parent.
        if (n.anchor != "stretch" || d.contains("size")) n.size = r_.vec2(d, p, "size", 0, kCanvasReach);
        if (d.contains("text")) {
            n.text = r_.text(d, p, "text", false);
            if (!n.text.empty() && !one_of(kTextKeys, n.text) && !texts_.contains(n.text))
                r_.fail(p + ".text",
                        fmt::format("expected a caption key of texts.json; found \"{}\"", n.text));
        }
        if (d.contains("value")) {
            const json& v = d["value"];
            if (v.is_string())
                n.value = v.get<std::string>();
            else
                r_.fail(p + ".value", "expected a string");
        }
        if (d.contains("font")) {
            const json& f = d["font"];
            if (f.is_string() && one_of(kTypeScale, f.get<std::string>()))
                n.font = f.get<std::string>();
            else
                r_.fail(p + ".font", fmt::format("expected one of {}", listed(kTypeScale)));
        }
        n.font_size = static_cast<float>(r_.number(d, p, "font_size", kSmallestText, 200, 0, false));
        n.font_scale = static_cast<float>(r_.number(d, p, "font_scale", 0.5, 2, 1, false));
        n.align = choice(d, p, "align", kAlignments, "");
        n.shrink_to = static_cast<float>(r_.number(d, p, "shrink_to", kSmallestText, 200, 0, false));
        n.colour = colour(d, p, "colour");
        n.bottom_colour = colour(d, p, "bottom_colour");
        n.style = choice(d, p, "style", kStyleNames, "");
        if (d.contains("icon")) {
            n.icon = r_.text(d, p, "icon", false);
            if (!n.icon.empty() && !icon_exists(n.icon)) {
                r_.fail(p + ".icon", fmt::format("expected an icon of the set ({}); found \"{}\"",
                                                 icons_.string(), n.icon));
                n.icon.clear();
            }
        }
        if (d.contains("radius")) n.radius = static_cast<float>(r_.number(d, p, "radius", 0, 540, 0, false));
        n.shadow = r_.flag(d, p, "shadow", true);
        n.pass = r_.flag(d, p, "pass", false);
        n.fill = r_.flag(d, p, "fill", false);
        n.active = r_.flag(d, p, "active", n.kind != "popup");  // the game opens its popups
        if (d.contains("bind")) {
            n.bind = r_.text(d, p, "bind", false);
            if (!n.bind.empty() && !operations_.contains(n.bind)) {
                r_.fail(p + ".bind", fmt::format("expected a registered operation (\"Component.Operation\"); "
                                                 "found \"{}\"",
                                                 n.bind));
                n.bind.clear();
            }
            if (n.kind != "button" && n.kind != "group")
                r_.fail(p + ".bind", "expected only on a button or a group");
        }
        if (d.contains("argument")) n.argument = r_.whole(d, p, "argument", -1000, 1000, 0, false);
        if (!n.bind.empty() && operation_takes_argument(n.bind) != d.contains("argument"))
            r_.fail(p + ".argument", d.contains("argument")
                                         ? fmt::format("expected none: {} takes no argument", n.bind)
                                         : fmt::format("missing: {} takes one", n.bind));
        if (n.kind == "button" && n.bind.empty() && !d.contains("bind")) r_.fail(p + ".bind", "missing");
        if (n.kind == "icon" && n.icon.empty() && !d.contains("icon")) r_.fail(p + ".icon", "missing");
        if (d.contains("children")) n.children = nodes(d["children"], p + ".children");
        return n;
    }

    FileReader& r_;
    std::filesystem::path icons_;
    std::optional<std::set<std::string, std::less<>>> icon_names_;
    const std::map<std::string, std::string, std::less<>>& texts_;
    std::set<std::string, std::less<>> operations_;
};

// The icons the renderer draws: the set beside the content folder, else the game's own.
std::filesystem::path icon_folder(const std::filesystem::path& content_folder) {
    std::error_code ec;
    const std::filesystem::path beside = content_folder.parent_path() / "icons";
    return std::filesystem::is_directory(beside, ec) ? beside : asset_folder() / "icons";
}

void read_layout(const json& doc, FileReader& r, const GameContent& c, LayoutContent& out,
                 std::span<const char* const> screens, bool backdrops) {
    if (backdrops ? !r.object(doc, "$", {"screens", "backdrops"}) : !r.object(doc, "$", {"screens"})) return;
    const json* list = r.field(doc, "$", "screens", true);
    if (!list || !r.object(*list, "$.screens", screens)) return;
    LayoutReader reader(r, icon_folder(c.folder), c.texts);
    for (const auto& [name, controls] : list->items())
        if (one_of(screens, name)) out.screens[name] = reader.nodes(controls, "$.screens." + name);
    const json* backs = backdrops ? r.field(doc, "$", "backdrops", false) : nullptr;
    if (!backs || !r.object(*backs, "$.backdrops", screens)) return;
    for (const auto& [name, v] : backs->items())
        if (one_of(screens, name))
            if (auto a = r.numbers(v, "$.backdrops." + name, 2, 0, 1))
                out.backdrops[name] = {(*a)[0], (*a)[1]};
}

void read_menu_layout(const json& doc, FileReader& r, GameContent& c) {
    read_layout(doc, r, c, c.menu_layout, kMenuScreens, true);
}

void read_hud_layout(const json& doc, FileReader& r, GameContent& c) {
    read_layout(doc, r, c, c.hud_layout, kHudScreens, false);
}

void used_texts(const std::vector<LayoutNode>& nodes, std::set<std::string, std::less<>>& out) {
    for (const LayoutNode& n : nodes) {
        if (!n.text.empty()) out.insert(n.text);
        used_texts(n.children, out);
    }
}

// Rules between files: what one file says must fit what another holds.
void check_across(GameContent& c) {
    // texts.json gives the captions the code and the layouts use, and no other.
    std::set<std::string, std::less<>> used(std::begin(kTextKeys), std::end(kTextKeys));
    for (const LayoutContent* l : {&c.menu_layout, &c.hud_layout})
        for (const auto& [screen, nodes] : l->screens) used_texts(nodes, used);
    for (const auto& [key, caption] : c.texts)
        if (!used.contains(key))
            c.errors.push_back(fmt::format("texts.json: $.texts.{}: unknown key (no screen shows it)", key));
    const Vec2 half = c.city.half_extent;
    for (std::size_t i = 0; i < c.missions.size(); ++i) {
        const Vec3 z = c.missions[i].zone_position;
        if (half.x > 0 && (std::abs(z.x) > half.x || std::abs(z.z) > half.y))
            c.errors.push_back(
                fmt::format("missions.json: $.missions[{}].zone.position: expected a point inside "
                            "the city (±{} m), found ({}, {})",
                            i, half.x, z.x, z.z));
    }
    // A mission must pay something a player notices against the cheapest bike for sale, and
    // no bike may cost more than a long evening of missions.
    int best_win = 0;
    for (const auto& m : c.missions) best_win = std::max(best_win, m.win);
    for (std::size_t i = 0; i < c.bikes.size() && best_win > 0; ++i)
        if (c.bikes[i].price > best_win * 100)
            c.errors.push_back(
                fmt::format("bikes.json: $.bikes[{}].price: expected at most 100 wins of the best "
                            "mission ({}), found {}",
                            i, best_win * 100, c.bikes[i].price));
}

// Metres an offer's camera keeps above the tallest building of the district it flies over.
constexpr float kPreviewClearance = 10;

// Every place a mission sends the rider or its cars lies on a road of the generated city, and
// its preview flies inside the city, over its roofs.
void check_on_roads(GameContent& c) {
    if (!c.city.plan) return;
    const City& city = generated_city(*c.city.plan);
    if (city.edges.empty()) return;
    auto on_road = [&](Vec3 p) {
        return std::any_of(city.edges.begin(), city.edges.end(), [&](const RoadEdge& e) {
            return distance_to_edge(city, e, {p.x, p.z}) <= e.asphalt_half_width();
        });
    };
    auto fail = [&](std::size_t i, const std::string& where, Vec3 p, const char* expected) {
        c.errors.push_back(fmt::format("missions.json: $.missions[{}].{}: expected {}, found ({}, {})", i,
                                       where, expected, p.x, p.z));
    };
    const float half = c.city.half_extent.x;
    for (std::size_t i = 0; i < c.missions.size(); ++i) {
        const MissionContent& m = c.missions[i];
        if (!on_road(m.zone_position)) fail(i, "zone.position", m.zone_position, "a point on a road");
        for (std::size_t k = 0; k < m.objects.size(); ++k)
            if (!on_road(m.objects[k].position))
                fail(i, fmt::format("objects[{}].position", k), m.objects[k].position, "a point on a road");
        for (std::size_t k = 0; k < m.route.size(); ++k)
            if (!on_road(m.route[k])) fail(i, fmt::format("route[{}]", k), m.route[k], "a point on a road");
        for (std::size_t k = 0; k < m.preview.size(); ++k) {
            const Vec3 p = m.preview[k];
            // The camera flies straight between the points, so each clears its district's roofs.
            const float roofs = c.city.plan->district_at({p.x, p.z}).height_max + kPreviewClearance;
            if (half > 0 && (std::abs(p.x) > half || std::abs(p.z) > half))
                fail(i, fmt::format("preview[{}]", k), p, "a point above the city");
            else if (p.y < roofs)
                c.errors.push_back(
                    fmt::format("missions.json: $.missions[{}].preview[{}]: expected a height of at "
                                "least {} m, over the roofs there, found {}",
                                i, k, roofs, p.y));
        }
    }
}

// The content in use, and the read of it that may be under way on a worker. Scenes ask for it
// from the main thread and from workers that prepare a scene ahead, so the first use is locked;
// later ones read what is there, as a replacement is made by the main thread between scenes.
struct CurrentContent {
    std::mutex mutex;
    std::atomic<bool> ready{false};
    std::optional<GameContent> content;
    std::future<GameContent> reading;
};

CurrentContent& current() {
    static CurrentContent c;
    return c;
}

void install(CurrentContent& c, GameContent content) {
    log_info("content from {}: {} bikes, {} missions", content.folder.string(), content.bikes.size(),
             content.missions.size());
    for (const std::string& e : content.errors) log_error("content: {}", e);
    c.content = std::move(content);
    c.ready.store(true, std::memory_order_release);
}

}  // namespace

const ThemeStyle& ThemeContent::style(std::string_view name) const {
    static const ThemeStyle fallback{{0.25f, 0.27f, 0.3f, 1}, {0.2f, 0.22f, 0.25f, 1}, Color::white()};
    auto it = styles.find(name);
    return it != styles.end() ? it->second : fallback;
}

Color ThemeContent::colour(std::string_view name) const {
    auto it = colours.find(name);
    return it != colours.end() ? it->second : Color::white();
}

Color ThemeContent::resolve(std::string_view name) const {
    if (name.starts_with('#')) return hex_colour(json(std::string(name))).value_or(Color::white());
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return colour(name);
    const ThemeStyle& st = style(name.substr(0, dot));
    const std::string_view part = name.substr(dot + 1);
    return part == "top" ? st.top : part == "bottom" ? st.bottom : st.text;
}

// Returns the first match or null. The pointer refers to an element of objects and is invalid once
// that vector grows or is destroyed.
const MissionObject* MissionContent::object(const std::string& name) const {
    auto it =
        std::find_if(objects.begin(), objects.end(), [&](const MissionObject& o) { return o.name == name; });
    return it == objects.end() ? nullptr : &*it;
}

// Keeps the order of objects and gives an empty list when none match. The pointers have the same
// lifetime as those from object().
std::vector<const MissionObject*> MissionContent::with_role(const std::string& role) const {
    std::vector<const MissionObject*> out;
    for (const auto& o : objects)
        if (o.role == role) out.push_back(&o);
    return out;
}

GameContent load_content(const std::filesystem::path& given) {
    // The assets folder itself names its content sub-folder.
    std::error_code ec;
    const bool root = !std::filesystem::exists(given / "bikes.json", ec) &&
                      std::filesystem::exists(given / "content" / "bikes.json", ec);
    const std::filesystem::path folder = root ? given / "content" : given;
    GameContent c;
    c.folder = folder;
    struct File {
        const char* name;
        void (*read)(const json&, FileReader&, GameContent&);
    };
    // The city comes first: the missions' zones are checked against it.
    for (File f :
         {File{"city.json", read_city}, File{"bikes.json", read_bikes}, File{"missions.json", read_missions},
          File{"daily_rewards.json", read_rewards}, File{"shop.json", read_shop},
          File{"texts.json", read_texts}, File{"theme.json", read_theme},
          File{"menu_layout.json", read_menu_layout}, File{"hud_layout.json", read_hud_layout}}) {
        std::filesystem::path file = folder / f.name;
        // A content folder without the screens' layouts plays on the game's own.
        if (std::string_view(f.name).ends_with("_layout.json") && !std::filesystem::exists(file, ec))
            file = default_content_folder() / f.name;
        auto doc = read_json(file, c.errors);
        if (!doc) continue;
        FileReader reader(f.name, c.errors);
        f.read(*doc, reader, c);
    }
    // The city's districts live beside the content folder, when it has them.
    const std::filesystem::path districts = folder.parent_path() / "city" / "districts.json";
    if (std::filesystem::exists(districts, ec))
        if (auto doc = read_json(districts, c.errors)) {
            FileReader reader("city/districts.json", c.errors);
            read_districts(*doc, reader, c);
        }
    check_across(c);
    check_on_roads(c);
    return c;
}

std::filesystem::path default_content_folder() { return asset_folder() / "content"; }

void read_game_content_ahead(const std::filesystem::path& folder) {
    CurrentContent& c = current();
    std::lock_guard lock(c.mutex);
    if (c.content || c.reading.valid()) return;
    c.reading = run_in_background([folder] { return load_content(folder); });
}

const GameContent& game_content() {
    CurrentContent& c = current();
    if (!c.ready.load(std::memory_order_acquire)) {
        std::lock_guard lock(c.mutex);
        if (!c.content)
            install(c, c.reading.valid() ? c.reading.get() : load_content(default_content_folder()));
    }
    return *c.content;
}

// An unknown key comes back in brackets, for example "[play]", so a missing caption is visible on
// screen instead of blank. The first call may load the content, through game_content().
std::string ui_text(std::string_view key) {
    const auto& texts = game_content().texts;
    auto it = texts.find(key);
    return it != texts.end() ? it->second : fmt::format("[{}]", key);
}

void set_game_content(GameContent content) {
    CurrentContent& c = current();
    std::lock_guard lock(c.mutex);
    c.reading = {};  // a read still under way is waited for and dropped
    install(c, std::move(content));
}

}  // namespace pc
