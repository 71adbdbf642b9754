#pragma once

#include "platform/game_object.hpp"
#include "platform/java_bridge.hpp"
#include "platform/ref.hpp"
#include "platform/system.hpp"

#include <functional>
#include <string>
#include <vector>

namespace pc {

class Engine;

// Stands in for the installed-package plugin on the desktop: the package list comes from a
// setting, the density from the display, and toasts are a label in the game's own UI.
class DesktopJavaBridge final : public JavaBridge, public System {
public:
    static constexpr std::string_view kPluginClass = "com.zeph.PackageLister.PackageLister";

    // `installed_packages`: the setting, names separated by ","; `dpi`: asks the display.
    DesktopJavaBridge(Engine& engine, std::string_view installed_packages, std::function<float()> dpi);
    ~DesktopJavaBridge() override;

    int attach_current_thread() override { return 0; }
    [[nodiscard]] JavaRef find_class(std::string_view name) override;
    [[nodiscard]] JavaRef get_static_object_field(JavaRef cls, std::string_view field) override;
    [[nodiscard]] std::optional<std::string> call_static_string(JavaRef cls, std::string_view method,
                                                                const std::vector<JavaArg>& args) override;
    [[nodiscard]] int call_static_int(JavaRef cls, std::string_view method,
                                      const std::vector<JavaArg>& args) override;
    void call_static_void(JavaRef cls, std::string_view method, const std::vector<JavaArg>& args) override;
    [[nodiscard]] float screen_dpi() const override { return dpi_ ? dpi_() : 96.0f; }

    // Hides a toast once its time is up (real time, so a paused game still clears it).
    void begin_frame(Engine& engine) override;

    [[nodiscard]] const std::vector<std::string>& installed_packages() const { return installed_; }
    // The label that shows toasts; null until the first toast.
    [[nodiscard]] GameObject* toast_object() const { return toast_.get(); }

private:
    static constexpr JavaRef kPlugin{1};
    static constexpr JavaRef kPlayer{2};
    static constexpr JavaRef kActivity{3};

    [[nodiscard]] std::string package_list(std::string_view prefix) const;
    void show_toast(const std::string& text, int seconds);
    void hide_toast();

    Engine& engine_;
    std::vector<std::string> installed_;
    std::function<float()> dpi_;
    Ref<GameObject> toast_;
    double toast_until_ = 0;
};

}  // namespace pc
