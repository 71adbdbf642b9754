/*
 * Plays a parsed scenario against a running engine, one line at a time, and turns the result into
 * an exit code. Commands either act on the engine at once, run frames through step_, or queue
 * input in feeds_, a list with one slot for each coming frame that begin_frame empties from the
 * front. Commands that queue without stepping therefore take effect in the frames a later line
 * runs. The checking commands share one path: watch reads a value, matches compares it with the
 * wanted words and show prints it.
 */
#include "app/scenario_runner.hpp"

#include "platform/collider.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/rigidbody.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_event_system.hpp"
#include "platform/ui/ui_layout.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pc {
namespace {

// Accepts a word only if all of it is a finite number. from_chars also reads "inf" and "nan";
// refusing them here keeps them out of the later rounding and integer casts.
std::optional<double> to_number(const std::string& s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Puts a value of several words back together with single spaces, starting at word "from". A start
// past the end gives an empty string.
std::string join(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) {
        if (i > from) out += ' ';
        out += words[i];
    }
    return out;
}

// "Parent/Name" names an object well enough to find it in the object listing.
std::string describe(const GameObject* o) {
    if (!o) return "nothing";
    return o->parent() ? fmt::format("{}/{}", o->parent()->name(), o->name()) : o->name();
}

// An object counts as within itself. A null object is within nothing, as the loop then never runs.
bool within(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The result points into the given vector, so the caller has to keep that vector alive while it
// uses the node.
const UiNode* node_of(const std::vector<UiNode>& nodes, const GameObject* o) {
    for (const UiNode& n : nodes)
        if (n.object == o) return &n;
    return nullptr;
}

}  // namespace

// The engine is held by reference and has to outlive the runner. The log counter may be null; log
// counts then read as 0.
ScenarioRunner::ScenarioRunner(Engine& engine, int fps, std::function<void()> step, const LogCounter* log)
    : engine_(engine), fps_(fps), step_(std::move(step)), log_(log) {}

// Gathers the third word of "print log-count TEXT" and "expect log-count TEXT N" lines. It needs
// no runner, so it can be called before one exists; a text used twice is listed twice.
std::vector<std::string> ScenarioRunner::log_texts(const ParsedScript& script) {
    std::vector<std::string> texts;
    for (const auto& line : script.lines) {
        const auto& w = line.words;
        if (w.size() >= 3 && (w[0] == "print" || w[0] == "expect") && w[1] == "log-count")
            texts.push_back(w[2]);
    }
    return texts;
}

// Six decimals with the idle zeros cut off: 2.5 becomes "2.500000" and then "2.5". The decimal
// point stops the trimming, so 100 loses its decimals and the point but keeps its own zeros. A
// tiny negative such as -0.0000001 rounds to "-0" and is shown as "0".
std::string ScenarioRunner::format_number(double v) {
    if (v == 0) return "0";
    std::string s = fmt::format("{:.6f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Uses up one slot a frame, even an empty one, which is what keeps events queued further ahead on
// time. The slot is taken off the queue before its events run, so anything they queued would count
// from the next frame.
void ScenarioRunner::begin_frame(Engine& engine) {
    if (feeds_.empty()) return;
    auto now = std::move(feeds_.front());
    feeds_.pop_front();
    for (auto& f : now) f(engine.input());
}

// Slot 0 is the next frame to begin. Growing the queue leaves empty slots for the frames between,
// and events in one slot run in the order they were queued.
void ScenarioRunner::feed(std::size_t ahead, std::function<void(Input&)> f) {
    if (feeds_.size() <= ahead) feeds_.resize(ahead + 1);
    feeds_[ahead].push_back(std::move(f));
}

// Presses in one frame and releases in the next, then runs both frames, so the click is complete
// on return. The movement is worked out inside the event because the pointer's position is needed
// as it is when the frame begins. The move comes before the button so that the press lands at the
// new place.
void ScenarioRunner::click_at(Vec2 p) {
    feed(0, [p](Input& in) {
        in.mouse_move(p, (p - in.mouse_position()) * Input::kAxisPerPixel);
        in.mouse_button_event(Input::kPrimaryButton, true);
    });
    feed(1, [](Input& in) { in.mouse_button_event(Input::kPrimaryButton, false); });
    step_();
    step_();
}

// Finds where to point at an object and whether a pointer would get there. A missing object, one
// of the wrong kind or an absent UI is a script error; an object that is hidden or covered is a
// failed expectation, since the game's state decides that.
ScenarioRunner::Outcome ScenarioRunner::centre_of(const std::string& name, Reach reach, Vec2& centre,
                                                  std::string& error) {
    const bool control = reach == Reach::Control;
    GameObject* g = engine_.find(name);
    if (!g) {
        error = fmt::format("object not found: {}", name);
        return Outcome::ScriptError;
    }
    if (control && !g->get_component<Button>() && !g->get_component<Slider>()) {
        error = fmt::format("{} is not a control", name);
        return Outcome::ScriptError;
    }
    const Screen* screen = engine_.service<Screen>();
    if (!screen || !engine_.service<UiEventSystem>()) {
        error = "pointing at a control needs the UI: no screen or UI event system";
        return Outcome::ScriptError;
    }
    // Laid out anew on each call, so the position matches the UI as it stands now and not as an
    // earlier command found it.
    auto nodes = layout_ui(engine_, screen->width, screen->height);
    const UiNode* node = node_of(nodes, g);
    if (!node || !g->active_in_hierarchy()) {
        error = fmt::format("{} is not on screen", name);
        return Outcome::Failed;
    }
    centre = node->center();
    GameObject* taker = UiEventSystem::hit(nodes, centre);
    // Control asks that the control found at the centre is this very object. Itself accepts a hit
    // on the object or on something below it, such as a label inside a panel. Anything skips the
    // test.
    const bool reached = reach == Reach::Anything ||
                         (control ? UiEventSystem::control_at(nodes, centre) == g : within(taker, g));
    if (!reached) {
        error = fmt::format("{} is covered at ({}, {}) by {}", name, format_number(centre.x),
                            format_number(centre.y), describe(taker));
        return Outcome::Failed;
    }
    // A button that refuses input is still pressed and the command still succeeds; the warning is
    // there to explain why a later check may fail.
    if (auto* button = g->get_component<Button>(); button && !button->accepts_input())
        log_warning("script: {} does not take input now; the press does nothing", name);
    return Outcome::Ok;
}

// The short form presses with the mouse.
ScenarioRunner::Outcome ScenarioRunner::press(const std::string& name, std::string& error) {
    return press(name, false, error);
}

// The position is found once, before any frame runs, so a control that moves meanwhile is pressed
// where it was. Both ways take two frames: one for the press and one for the release.
ScenarioRunner::Outcome ScenarioRunner::press(const std::string& name, bool finger, std::string& error) {
    Vec2 c;
    if (Outcome o = centre_of(name, Reach::Control, c, error); o != Outcome::Ok) return o;
    if (!finger) {
        click_at(c);
        return Outcome::Ok;
    }
    // Both events are queued before the first step, so the finger lifts in the frame right after
    // it lands.
    feed(0, [c](Input& in) { in.touch_event(kTapFinger, TouchPhase::Began, c); });
    feed(1, [c](Input& in) { in.touch_event(kTapFinger, TouchPhase::Ended, c); });
    step_();
    step_();
    return Outcome::Ok;
}

// Queues a single touch event and runs no frame. Several touch lines in a row therefore land in
// the same frame, which is how a script puts two fingers down together; a "frames" or "wait" line
// then delivers them.
ScenarioRunner::Outcome ScenarioRunner::touch(const std::vector<std::string>& w, std::string& error) {
    if (w.size() < 3 || w.size() > 5) {
        error = "touch takes down|move|up, a finger and x y or an object's name";
        return Outcome::ScriptError;
    }
    TouchPhase phase{};
    if (w[1] == "down")
        phase = TouchPhase::Began;
    else if (w[1] == "move")
        phase = TouchPhase::Moved;
    else if (w[1] == "up")
        phase = TouchPhase::Ended;
    else {
        error = fmt::format("touch takes down, move or up, not {}", w[1]);
        return Outcome::ScriptError;
    }
    auto id = to_number(w[2]);
    // The range is checked before the number is cast to int further down.
    if (!id || *id != std::floor(*id) || *id < 0 || *id > 1000) {
        error = "touch takes a whole finger number from 0 to 1000";
        return Outcome::ScriptError;
    }
    Vec2 p;
    const bool where_it_is = w.size() == 3;
    // Three words leave out the position, which has a meaning only for a finger that is already
    // down.
    if (where_it_is && phase != TouchPhase::Ended) {
        error = "only touch up takes no position: the finger lifts where it is";
        return Outcome::ScriptError;
    }
    if (w.size() == 4) {
        // On an object: the centre of what it shows, which must take a finger that lands there.
        const Reach reach = phase == TouchPhase::Began ? Reach::Itself : Reach::Anything;
        // A move or a lift may end over something that covers the object, so only a landing finger
        // has to reach it.
        if (Outcome o = centre_of(w[3], reach, p, error); o != Outcome::Ok) return o;
    } else if (w.size() == 5) {
        auto x = to_number(w[3]), y = to_number(w[4]);
        if (!x || !y) {
            error = "touch takes x y in pixels, or the name of what it lands on";
            return Outcome::ScriptError;
        }
        p = {static_cast<float>(*x), static_cast<float>(*y)};
    }
    int finger = static_cast<int>(*id);
    // For a lift without a position, the finger's place is looked up when the frame begins, not
    // when the script line is read.
    feed(0, [finger, phase, p, where_it_is](Input& in) {
        Vec2 at = p;
        if (where_it_is)
            for (const Touch& t : in.touches())
                if (t.finger_id == finger) at = t.position;
        in.touch_event(finger, phase, at);
    });
    return Outcome::Ok;
}

// The condition is tested before the first frame and again after the last, so one that already
// holds costs no frame. At 60 frames a second, 0.3 seconds allow 18 frames. False means that the
// time ran out or stop_ ended the wait; a condition that is never true makes this a plain pause.
bool ScenarioRunner::frames_until(const std::function<bool()>& done, double seconds) {
    for (long i = 0, n = std::lround(seconds * fps_); !done(); ++i) {
        if (i >= n || stop_()) return false;
        step_();
    }
    return true;
}

// Returns 0 when no line failed, 1 for an expectation that did not hold and 2 for a script that is
// wrong. The first failing line ends the run.
int ScenarioRunner::run(const ParsedScript& script) {
    if (!script.error.empty()) {
        fmt::print(stderr, "script error: {}\n", script.error);
        return 2;
    }
    // Registered only after the parse error is ruled out, so the early return leaves nothing
    // behind in the engine. The loop below leaves by break, never by return, so that the removal
    // at the end is reached.
    engine_.add_input_system(*this);
    int code = 0;
    for (const auto& line : script.lines) {
        // A stop request ends the script without changing the code, so the run still counts as a
        // success.
        if (stop_()) break;
        std::string error;
        Outcome o = execute(line, error);
        if (o == Outcome::Failed) {
            fmt::print(stderr, "line {}: expectation failed: {}\n", line.number, error);
            code = 1;
            break;
        }
        if (o == Outcome::ScriptError) {
            fmt::print(stderr, "line {}: script error: {}\n", line.number, error);
            code = 2;
            break;
        }
    }
    // Pushes out what the print commands wrote, so it is not left in the buffer when the run ends.
    std::fflush(stdout);
    engine_.remove_system(*this);
    return code;
}

// Tries the command names one after another and returns from the first that fits. The line must
// hold at least one word, as the first is read without a check. Each branch checks its words
// before it acts on the engine.
ScenarioRunner::Outcome ScenarioRunner::execute(const ScriptLine& line, std::string& error) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    // Counts the words after the command: "hold NAME 1" has three words and passes need(2).
    auto need = [&](std::size_t n) {
        if (w.size() == n + 1) return true;
        error = fmt::format("{} takes {} argument{}", cmd, n, n == 1 ? "" : "s");
        return false;
    };
    // This lookup and the number parser below fill in the error themselves, so a branch can return
    // ScriptError at once when they come back empty.
    auto object = [&](const std::string& name) -> GameObject* {
        GameObject* g = engine_.find(name);
        if (!g) error = fmt::format("object not found: {}", name);
        return g;
    };
    auto number = [&](const std::string& s) -> std::optional<double> {
        auto v = to_number(s);
        if (!v) error = fmt::format("not a number: {}", s);
        return v;
    };

    // Added commands are looked up first, so one registered under a built-in name takes its place.
    if (auto it = extra_.find(cmd); it != extra_.end()) return it->second(line, error);

    if (cmd == "frames" || cmd == "wait") {
        if (!need(1)) return Outcome::ScriptError;
        auto v = number(w[1]);
        if (!v || *v < 0) {
            if (v) error = "a count of frames or seconds cannot be negative";
            return Outcome::ScriptError;
        }
        // Both forms round to whole frames: "wait 0.5" at 60 frames a second runs 30.
        long n = cmd == "frames" ? std::lround(*v) : std::lround(*v * fps_);
        for (long i = 0; i < n && !stop_(); ++i) step_();
        return Outcome::Ok;
    }
    if (cmd == "press") {
        if (!need(1)) return Outcome::ScriptError;
        return press(w[1], false, error);
    }
    if (cmd == "press-if-shown") {
        if (!need(1)) return Outcome::ScriptError;
        GameObject* g = engine_.find(w[1]);
        // An absent or hidden object is fine here, but a shown one goes through the full press and
        // can still fail, for instance when it is covered.
        return g && g->active_in_hierarchy() ? press(w[1], false, error) : Outcome::Ok;
    }
    if (cmd == "click") {
        if (!need(2)) return Outcome::ScriptError;
        // The second number is read only if the first is good, so the error names the first bad
        // word and one test of y covers both.
        auto x = number(w[1]), y = x ? number(w[2]) : std::nullopt;
        if (!y) return Outcome::ScriptError;
        click_at({static_cast<float>(*x), static_cast<float>(*y)});
        return Outcome::Ok;
    }
    if (cmd == "touch") return touch(w, error);
    if (cmd == "tap") {
        if (!need(1)) return Outcome::ScriptError;
        return press(w[1], true, error);
    }
    if (cmd == "slide") {
        if (!need(2)) return Outcome::ScriptError;
        GameObject* g = object(w[1]);
        auto v = g ? number(w[2]) : std::nullopt;
        if (!v) return Outcome::ScriptError;
        auto* s = g->get_component<Slider>();
        if (!s) {
            error = fmt::format("{} is not a slider", w[1]);
            return Outcome::ScriptError;
        }
        // Sets the slider directly: no pointer is involved, it need not be on screen and no frame
        // runs.
        s->set_value(static_cast<float>(*v));
        return Outcome::Ok;
    }
    if (cmd == "key") {
        // "key K" taps it; "key K down" holds it until "key K up".
        const bool tap = w.size() == 2;
        if (!tap && (w.size() != 3 || (w[2] != "down" && w[2] != "up"))) {
            error = "key takes a key name, then optionally down or up";
            return Outcome::ScriptError;
        }
        std::string k = w[1];
        if (tap || w[2] == "down") feed(0, [k](Input& in) { in.key_event(k, true); });
        // A tap releases one slot after the press, so the key is down for a whole frame. The
        // command itself runs no frame; the lines after it have to.
        if (tap || w[2] == "up") feed(tap ? 1 : 0, [k](Input& in) { in.key_event(k, false); });
        return Outcome::Ok;
    }
    if (cmd == "hold") {
        if (!need(2)) return Outcome::ScriptError;
        auto v = number(w[2]);
        if (!v) return Outcome::ScriptError;
        // Acts on the input at once instead of going through the queue, as does "release".
        engine_.input().set_control(w[1], static_cast<float>(*v));
        return Outcome::Ok;
    }
    if (cmd == "release") {
        if (!need(1)) return Outcome::ScriptError;
        engine_.input().release_control(w[1]);
        return Outcome::Ok;
    }
    if (cmd == "place") {
        if (!need(4)) return Outcome::ScriptError;
        GameObject* g = object(w[1]);
        if (!g) return Outcome::ScriptError;
        auto x = number(w[2]), y = number(w[3]), z = number(w[4]);
        if (!x || !y || !z) return Outcome::ScriptError;
        g->transform().set_position({static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z)});
        return Outcome::Ok;
    }
    if (cmd == "ride-into") {
        if (!need(1)) return Outcome::ScriptError;
        GameObject* target = object(w[1]);
        if (!target) return Outcome::ScriptError;
        auto* trigger = target->get_component<Collider>();
        if (!trigger || !trigger->is_trigger()) {
            error = fmt::format("{} is not a trigger", w[1]);
            return Outcome::ScriptError;
        }
        GameObject* player = engine_.find_with_tag("Player");
        // The tag may sit on a child of the bike, so the body is searched for from the tagged
        // object upwards.
        Rigidbody* body = player ? player->get_component_in_parent<Rigidbody>() : nullptr;
        if (!body) {
            error = "no active object tagged Player with a rigid body to ride";
            return Outcome::ScriptError;
        }
        // Moving the body is a teleport for the physics step, which then reports the entry.
        Vec3 centre = target->transform().transform_point(trigger->shape().center);
        // The trigger's centre is in its own space and was turned into a world position first. The
        // body's object is moved, not the tagged one, and the script has to run frames afterwards
        // for the physics to notice.
        body->transform().set_position(centre);
        return Outcome::Ok;
    }
    if (cmd == "pref-set") {
        if (!need(3)) return Outcome::ScriptError;
        Prefs& p = engine_.prefs();
        // Text is stored before any number is parsed, so "pref-set NAME string 12" keeps "12" as
        // text.
        if (w[2] == "string") {
            p.set_string(w[1], w[3]);
            return Outcome::Ok;
        }
        auto v = number(w[3]);
        if (!v) return Outcome::ScriptError;
        if (w[2] == "int") {
            // Keeps the cast to int within range. The bound is the same on both sides, so
            // -2147483648 is refused as well.
            if (*v != std::floor(*v) || std::abs(*v) > 2147483647.0) {
                error = fmt::format("not a 32-bit whole number: {}", w[3]);
                return Outcome::ScriptError;
            }
            p.set_int(w[1], static_cast<int>(*v));
        } else if (w[2] == "float") {
            p.set_float(w[1], static_cast<float>(*v));
        } else {
            error = fmt::format("pref-set type must be int, float or string, not {}", w[2]);
            return Outcome::ScriptError;
        }
        return Outcome::Ok;
    }
    if (cmd == "pref-del") {
        if (!need(1)) return Outcome::ScriptError;
        engine_.prefs().delete_key(w[1]);
        return Outcome::Ok;
    }
    if (cmd == "wait-until") {
        // "wait-until WATCHED VALUE S": frames until the watched value is VALUE, S seconds at most.
        if (w.size() < 4) {
            error = "wait-until takes what to watch, its value and the seconds to wait at most";
            return Outcome::ScriptError;
        }
        auto limit = number(w.back());
        if (!limit || *limit < 0) return Outcome::ScriptError;
        // The seconds are cut off first so that they are not taken for part of the value.
        // "wait-until scene 03_GameplayScene 10" leaves three words, of which watch uses one; the
        // rest, "03_GameplayScene", is the value wanted, for at most 600 frames at 60 a second.
        const std::vector<std::string> head(w.begin(), w.end() - 1);
        Watched value;
        std::size_t used = 0;
        if (Outcome o = watch(head, used, value, error); o != Outcome::Ok) return o;
        // The command, the watched words and at least one word of value.
        if (head.size() < used + 2) {
            error = "wait-until needs a value";
            return Outcome::ScriptError;
        }
        const std::string wanted = join(head, used + 1);
        // The value is compared before each step, so a match at the start costs no frame and the
        // last frame allowed still counts.
        for (long i = 0, n = std::lround(*limit * fps_); !matches(value, wanted); ++i) {
            if (i >= n || stop_()) {
                error = fmt::format("{}: wanted {} within {} s, found {}",
                                    join(std::vector<std::string>(head.begin() + 1,
                                                                  head.begin() + 1 + static_cast<long>(used)),
                                         0),
                                    wanted, w.back(), show(value));
                return Outcome::Failed;
            }
            step_();
            // Read again after each frame. If the object has gone by then, the wait ends with a
            // script error instead of running out its time.
            if (Outcome o = watch(head, used, value, error); o != Outcome::Ok) return o;
        }
        return Outcome::Ok;
    }
    if (cmd == "print" || cmd == "expect") {
        Watched value;
        std::size_t used = 0;
        // In "expect distance A B >5" watch reports three words used, so what is watched is
        // "distance A B" and the value wanted is ">5".
        Outcome o = watch(w, used, value, error);
        if (o != Outcome::Ok) return o;
        std::string what =
            join(std::vector<std::string>(w.begin() + 1, w.begin() + 1 + static_cast<long>(used)), 0);
        if (cmd == "print") {
            if (w.size() != used + 1) {
                error = "print takes only what to print";
                return Outcome::ScriptError;
            }
            fmt::print("{} = {}\n", what, show(value));
            return Outcome::Ok;
        }
        if (w.size() < used + 2) {
            error = "expect needs a value";
            return Outcome::ScriptError;
        }
        std::string wanted = join(w, used + 1);
        if (matches(value, wanted)) return Outcome::Ok;
        error = fmt::format("{}: wanted {}, found {}", what, wanted, show(value));
        return Outcome::Failed;
    }
    error = fmt::format("unknown command {}", cmd);
    return Outcome::ScriptError;
}

// Reads one value from the engine. "used" tells the caller how many words after the command name
// the thing watched, and so where a wanted value starts: one for scene and timescale, three for
// distance, two for the others.
ScenarioRunner::Outcome ScenarioRunner::watch(const std::vector<std::string>& w, std::size_t& used,
                                              Watched& out, std::string& error) {
    using K = Watched::Kind;
    if (w.size() < 2) {
        error = fmt::format("{} needs something to watch", w[0]);
        return Outcome::ScriptError;
    }
    const std::string& kind = w[1];
    if (kind == "scene") {
        used = 1;
        out = {K::Text, engine_.active_scene().name(), {}};
        return Outcome::Ok;
    }
    if (kind == "timescale") {
        used = 1;
        out = {K::Number, {}, {engine_.time().time_scale()}};
        return Outcome::Ok;
    }
    if (w.size() < 3) {
        error = fmt::format("{} {} needs a name", w[0], kind);
        return Outcome::ScriptError;
    }
    used = 2;
    const std::string& name = w[2];
    if (kind == "pref") {
        // The stored type decides how the value is compared later: int and float as numbers,
        // strings word for word. A missing key reads as "(absent)", so a script can check for that
        // too.
        auto v = engine_.prefs().get_any(name);
        if (!v)
            out = {K::Text, "(absent)", {}};
        else if (auto* i = std::get_if<int>(&*v))
            out = {K::Number, {}, {static_cast<double>(*i)}};
        else if (auto* f = std::get_if<float>(&*v))
            out = {K::Number, {}, {static_cast<double>(*f)}};
        else
            out = {K::Text, std::get<std::string>(*v), {}};
        return Outcome::Ok;
    }
    // Asked before the object lookup below, because the name given to a probe need not be an
    // object's. A probe's answer is text and has to match exactly.
    if (auto it = probes_.find(kind); it != probes_.end()) {
        out = {K::Text, {}, {}};
        return it->second(name, out.text, error);
    }
    if (kind == "log-count") {
        out = {K::Number, {}, {static_cast<double>(log_ ? log_->count(name) : 0)}};
        return Outcome::Ok;
    }
    // From here on the name has to be an object's; a missing one is a script error and not a value
    // to compare.
    GameObject* g = engine_.find(name);
    if (!g) {
        error = fmt::format("object not found: {}", name);
        return Outcome::ScriptError;
    }
    if (kind == "distance") {
        GameObject* other = w.size() > 3 ? engine_.find(w[3]) : nullptr;
        if (!other) {
            error = w.size() > 3 ? fmt::format("object not found: {}", w[3]) : "distance needs two names";
            return Outcome::ScriptError;
        }
        used = 3;
        out = {K::Number, {}, {(g->transform().position() - other->transform().position()).length()}};
        return Outcome::Ok;
    }
    if (kind == "active") {
        // Kept as a word, so it is compared with "true" or "false". An inactive parent makes it
        // false too.
        out = {K::Bool, g->active_in_hierarchy() ? "true" : "false", {}};
        return Outcome::Ok;
    }
    if (kind == "position") {
        Vec3 p = g->transform().position();
        out = {K::Vector, {}, {p.x, p.y, p.z}};
        return Outcome::Ok;
    }
    if (kind == "rotation") {
        Vec3 e = g->transform().euler_angles();
        // A kind apart from Vector, so that matches can compare across the full turn.
        out = {K::Angles, {}, {e.x, e.y, e.z}};
        return Outcome::Ok;
    }
    if (kind == "rect") {
        // The shown rectangle's screen bounds, pixels from the bottom left: x y width height.
        const Screen* screen = engine_.service<Screen>();
        const UiNode* n = nullptr;
        // Declared outside the condition because n points into it until the bounds are read.
        std::vector<UiNode> nodes;
        if (screen) nodes = layout_ui(engine_, screen->width, screen->height);
        if (g->active_in_hierarchy()) n = node_of(nodes, g);
        if (!n) {
            // Being off screen is a value here, not an error, so "wait-until" can keep watching
            // until the object shows.
            out = {K::Text, "(not on screen)", {}};
            return Outcome::Ok;
        }
        Rect r = n->bounds();
        out = {K::Vector, {}, {r.x, r.y, r.w, r.h}};
        return Outcome::Ok;
    }
    if (kind == "text") {
        // This kind and the two after it read a component; an object without it makes the line a
        // script error.
        auto* t = g->get_component<Text>();
        if (!t) {
            error = fmt::format("{} has no text label", name);
            return Outcome::ScriptError;
        }
        out = {K::Text, t->text, {}};
        return Outcome::Ok;
    }
    if (kind == "fill") {
        auto* i = g->get_component<Image>();
        if (!i) {
            error = fmt::format("{} has no image", name);
            return Outcome::ScriptError;
        }
        out = {K::Number, {}, {i->fill_amount()}};
        return Outcome::Ok;
    }
    if (kind == "alpha") {
        auto* c = g->get_component<CanvasGroup>();
        if (!c) {
            error = fmt::format("{} has no panel group", name);
            return Outcome::ScriptError;
        }
        out = {K::Number, {}, {c->alpha()}};
        return Outcome::Ok;
    }
    error = fmt::format("cannot watch {}", kind);
    return Outcome::ScriptError;
}

// Writes numbers in the form that matches reads, so a printed value can be copied into an expect
// line. Rounding to six decimals stays well inside the default tolerance.
std::string ScenarioRunner::show(const Watched& w) {
    if (w.kind == Watched::Kind::Text || w.kind == Watched::Kind::Bool) return w.text;
    std::string out;
    for (std::size_t i = 0; i < w.numbers.size(); ++i) {
        if (i) out += ' ';
        out += format_number(w.numbers[i]);
    }
    return out;
}

// Text and true or false must be equal letter for letter. Numbers are compared one by one, each
// against its own word. A wanted value that cannot be read counts as no match, not as a script
// error.
bool ScenarioRunner::matches(const Watched& w, const std::string& wanted) {
    if (w.kind == Watched::Kind::Text || w.kind == Watched::Kind::Bool) return w.text == wanted;
    // The script parser doubles as the word splitter, so the value has to come back as exactly one
    // line.
    ParsedScript split = parse_script(wanted);
    if (split.lines.size() != 1) return false;
    std::vector<std::string> words = split.lines[0].words;
    // A last word "~T" allows every number to be off by T: for figures the physics settles on.
    std::optional<double> allowed;
    if (!words.empty() && words.back().starts_with('~')) {
        // In "10 0 5 ~0.5" the last word is taken off and each of the three numbers may be off by
        // 0.5.
        allowed = to_number(words.back().substr(1));
        if (!allowed || *allowed < 0) return false;
        words.pop_back();
    }
    // Every number needs its word: a position takes three, a distance one.
    if (words.size() != w.numbers.size()) return false;
    for (std::size_t i = 0; i < w.numbers.size(); ++i) {
        // ">N" and "<N" ask for more or less than N.
        const char bound = words[i].empty() ? ' ' : words[i][0];
        if (bound == '>' || bound == '<') {
            auto v = to_number(words[i].substr(1));
            // Strict and without tolerance: ">5" does not match 5, whatever a "~" word allows.
            // Angles are not wrapped here either.
            if (!v || (bound == '>' ? !(w.numbers[i] > *v) : !(w.numbers[i] < *v))) return false;
            continue;
        }
        auto v = to_number(words[i]);
        if (!v) return false;
        // Without "~" the tolerance grows with the size of the numbers: 0.0001 up to 1, and 0.1
        // around 1000.
        double tol = allowed ? *allowed : 1e-4 * std::max({1.0, std::abs(*v), std::abs(w.numbers[i])});
        // Angles are compared the short way round: 359 against 1 differs by 358, which the
        // remainder turns into -2.
        const double off =
            w.kind == Watched::Kind::Angles ? std::remainder(*v - w.numbers[i], 360.0) : *v - w.numbers[i];
        if (std::abs(off) > tol) return false;
    }
    return true;
}

}  // namespace pc
