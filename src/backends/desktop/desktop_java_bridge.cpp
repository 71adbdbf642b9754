/*
 * Answers the game's Java calls without a Java machine: find_class and get_static_object_field
 * hand out fixed handles, and the call_static methods match a handle and a method name against the
 * few pairs known here. An unknown pair gets an empty handle, nullopt, 0 or no action. The package
 * list is parsed once in the constructor and filtered on each query. A toast is shown by a call
 * but hidden by begin_frame, which compares real time with the deadline show_toast stored.
 */
#include "backends/desktop/desktop_java_bridge.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

std::string trimmed(std::string_view s) {
    const auto* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

template <class T>
const T* arg_at(const std::vector<JavaArg>& args, std::size_t i) {
    // An argument of another type reads as null, just like a missing one, so callers need a single
    // check.
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

}  // namespace

DesktopJavaBridge::DesktopJavaBridge(Engine& engine, std::string_view installed_packages,
                                     std::function<float()> dpi)
    : engine_(engine), dpi_(std::move(dpi)) {
    // Blank entries are dropped: " a.b, ,c" yields "a.b" and "c".
    std::string_view rest = installed_packages;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string name = trimmed(rest.substr(0, comma));
        if (!name.empty()) installed_.push_back(std::move(name));
        // The last name has no comma after it. Without this exit, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    engine_.add_system(*this);
}

// Undoes the constructor's add_system, so the engine must outlive the bridge.
DesktopJavaBridge::~DesktopJavaBridge() { engine_.remove_system(*this); }

JavaRef DesktopJavaBridge::find_class(std::string_view name) {
    if (name == kPluginClass) return kPlugin;
    if (name == JavaBridge::kPlayerClass) return kPlayer;
    return {};
}

JavaRef DesktopJavaBridge::get_static_object_field(JavaRef cls, std::string_view field) {
    return cls == kPlayer && field == "currentActivity" ? kActivity : JavaRef{};
}

std::optional<std::string> DesktopJavaBridge::call_static_string(JavaRef cls, std::string_view method,
                                                                 const std::vector<JavaArg>& args) {
    // Argument 0 is not read; the prefix is argument 1.
    const auto* prefix = arg_at<std::string>(args, 1);
    if (cls != kPlugin || method != "GetPackageList" || !prefix) return std::nullopt;
    return package_list(*prefix);
}

int DesktopJavaBridge::call_static_int(JavaRef cls, std::string_view method, const std::vector<JavaArg>&) {
    if (cls != kPlugin || method != "GetDensity") return 0;
    // Rounds to nearest, with ties to even in the default mode: 96.5 gives 96.
    return static_cast<int>(std::nearbyint(screen_dpi()));
}

void DesktopJavaBridge::call_static_void(JavaRef cls, std::string_view method,
                                         const std::vector<JavaArg>& args) {
    if (cls != kPlugin) return;
    if (method == "DisplayToast") {
        const auto* text = arg_at<std::string>(args, 1);
        const auto* seconds = arg_at<int>(args, 2);
        if (text) show_toast(*text, seconds ? *seconds : 2);
    } else if (method == "ForceEndToast") {
        hide_toast();
    }
}

void DesktopJavaBridge::begin_frame(Engine& engine) {
    if (toast_ && toast_->active_self() && engine.time().real_time() >= toast_until_) hide_toast();
}

// Each matching name followed by ",", as the plugin answers.
std::string DesktopJavaBridge::package_list(std::string_view prefix) const {
    // An empty prefix matches every name; no match gives an empty string, not nullopt.
    std::string out;
    for (const auto& name : installed_)
        if (name.starts_with(prefix)) out += name + ",";
    return out;
}

void DesktopJavaBridge::show_toast(const std::string& text, int seconds) {
    // Built on the first toast, then reused with new text.
    if (!toast_) {
        // The label sits in a band of its own canvas, which a canvas's own rectangle is not:
        // that always fills the screen.
        GameObject& canvas = engine_.create("ToastCanvas");
        canvas.add_component<Canvas>().sort_order = 1000;
        canvas.add_component<RectTransform>();
        engine_.keep_alive(canvas);
        GameObject& g = engine_.create("Toast", &canvas);
        auto& rt = g.add_component<RectTransform>();
        rt.anchor_min = rt.anchor_max = {0.5f, 0.09f};
        rt.size_delta = {1000, 96};
        // The phone's own toast, not the game's: a dark pill, whatever the game's look.
        auto& pill = g.add_component<Image>();
        pill.color = {0.16f, 0.16f, 0.18f, 0.94f};
        // Half the height of 96, so the ends are fully round.
        pill.shape.corner_radius = 48;
        pill.shape.shadow = 16;
        pill.raycast_target = false;
        auto& text = g.add_component<Text>();
        text.font_size = 40;
        text.best_fit = true;
        text.min_font_size = 24;
        toast_ = &g;
    }
    toast_->get_component<Text>()->text = text;
    toast_->set_active(true);
    // A new toast replaces the old deadline: 2 seconds from 10 ends at 12, but another of 3
    // seconds at 11 moves that to 14. A negative length counts as 0 and ends at the next
    // begin_frame.
    toast_until_ = engine_.time().real_time() + std::max(0, seconds);
}

void DesktopJavaBridge::hide_toast() {
    if (toast_) toast_->set_active(false);
}

}  // namespace pc
