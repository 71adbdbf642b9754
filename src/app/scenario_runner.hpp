#pragma once

#include "app/scenario_script.hpp"
#include "platform/math.hpp"
#include "platform/system.hpp"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class Engine;
class GameObject;
class Input;
class LogCounter;

// Runs a scenario script against the real scenes. Exit codes: 0 at the end, 1 at the first
// failed expectation (or a press that another graphic takes), 2 on a script error.
//
// Keys, pointers and touches reach the game as a device's events do: fed into the engine's
// input at the start of a frame, before the UI and the game read it. The UI comes from the
// engine's UiEventSystem and Screen services.
class ScenarioRunner final : public System {
public:
    enum class Outcome { Ok, Failed, ScriptError };
    // The finger `tap` uses, apart from those a script names.
    static constexpr int kTapFinger = 1001;
    // An extra command; `error` is set when it returns ScriptError or Failed.
    using Command = std::function<Outcome(const ScriptLine& line, std::string& error)>;

    // `step` runs one frame; `log` counts lines for `log-count`, watching log_texts(script).
    ScenarioRunner(Engine& engine, int fps, std::function<void()> step, const LogCounter* log);

    // The texts whose log lines the script counts.
    [[nodiscard]] static std::vector<std::string> log_texts(const ParsedScript& script);

    void add_command(std::string name, Command command) { extra_[std::move(name)] = std::move(command); }
    // An extra thing to print, expect or wait for, `print KIND NAME`; it sets `value` as text.
    using Probe = std::function<Outcome(const std::string& name, std::string& value, std::string& error)>;
    void add_probe(std::string kind, Probe probe) { probes_[std::move(kind)] = std::move(probe); }
    // Runs frames until `done` holds, `seconds` at most; false when the time ran out first (or
    // the script was stopped).
    [[nodiscard]] bool frames_until(const std::function<bool()>& done, double seconds);
    // Asked before each frame and each line; once true the script ends where it stands.
    void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }
    [[nodiscard]] int run(const ParsedScript& script);

    // Formats numbers as the scripts print them: plain decimal, no trailing zeros.
    [[nodiscard]] static std::string format_number(double v);
    // A pointer press and release on the control on `name`, as the `press` command makes it,
    // over the next two frames; Failed (with `error` naming why) when nothing takes it there.
    Outcome press(const std::string& name, std::string& error);

private:
    struct Watched {
        // Angles are degrees and compare the short way round: 359.99 is within 0.1 of 0.
        enum class Kind { Text, Bool, Number, Vector, Angles } kind = Kind::Text;
        std::string text;
        std::vector<double> numbers;
    };

    void begin_frame(Engine& engine) override;
    // Runs `feed` on the input at the start of the frame `ahead` frames from now (0: the next).
    void feed(std::size_t ahead, std::function<void(Input&)> feed);
    // A primary-button press and release at screen point `p`, over the next two frames.
    void click_at(Vec2 p);
    // What must take a pointer at an object's centre: the control (button or slider) on it,
    // its own graphic or one of its children's, or anything at all.
    enum class Reach { Control, Itself, Anything };
    // The screen centre of object `name`, failing when something else takes a pointer there.
    Outcome centre_of(const std::string& name, Reach reach, Vec2& centre, std::string& error);
    // A click, or with `finger` a tap, at the centre of control `name`.
    Outcome press(const std::string& name, bool finger, std::string& error);
    Outcome touch(const std::vector<std::string>& words, std::string& error);

    Outcome execute(const ScriptLine& line, std::string& error);
    Outcome watch(const std::vector<std::string>& words, std::size_t& used, Watched& out, std::string& error);
    [[nodiscard]] static std::string show(const Watched& w);
    [[nodiscard]] static bool matches(const Watched& w, const std::string& wanted);

    Engine& engine_;
    int fps_;
    std::function<void()> step_;
    std::function<bool()> stop_ = [] { return false; };
    const LogCounter* log_;
    std::map<std::string, Command> extra_;
    std::map<std::string, Probe> probes_;
    std::deque<std::vector<std::function<void(Input&)>>> feeds_;
};

}  // namespace pc
