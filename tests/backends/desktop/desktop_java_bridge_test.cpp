/*
 * Calls the desktop bridge as game code would call the Java plugin: look up a class, then call
 * static methods by name with an argument list. Package names come from a comma-separated setting,
 * the density from a callback, and toasts become objects in the game's own UI, timed by engine
 * frames.
 */
#include "backends/desktop/desktop_java_bridge.hpp"

#include "platform/ui/text.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(DesktopJavaBridge, AnswersThePluginsCallsFromTheSettingAndTheDisplay) {
    test::TestWorld w;
    // Spaces around names and the empty entry are dropped. The prefix then selects the names, and
    // each match is followed by a comma, the last one too.
    DesktopJavaBridge bridge(w.engine, " com.velmora.a, com.qastel.b ,,com.velmora.c", [] { return 320.5f; });
    JavaRef plugin = bridge.find_class(DesktopJavaBridge::kPluginClass);
    JavaRef activity =
        bridge.get_static_object_field(bridge.find_class(JavaBridge::kPlayerClass), "currentActivity");
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(activity);
    EXPECT_FALSE(bridge.find_class("com.other.Thing"));
    EXPECT_EQ(bridge.call_static_string(plugin, "GetPackageList", {activity, std::string("com.velmora.")}),
              "com.velmora.a,com.velmora.c,");
    EXPECT_EQ(bridge.call_static_string(plugin, "GetPackageList", {activity, std::string("org.")}), "");
    EXPECT_EQ(bridge.call_static_int(plugin, "GetDensity", {activity}), 320);
}

TEST(DesktopJavaBridge, ToastShowsInTheGameUiUntilItsTimeOrACancel) {
    test::TestWorld w;
    DesktopJavaBridge bridge(w.engine, "", [] { return 96.0f; });
    JavaRef plugin = bridge.find_class(DesktopJavaBridge::kPluginClass);
    bridge.call_static_void(plugin, "DisplayToast", {JavaRef{3}, std::string("Saved!"), 5});
    ASSERT_NE(bridge.toast_object(), nullptr);
    EXPECT_EQ(bridge.toast_object()->get_component<Text>()->text, "Saved!");
    // The two runs straddle the toast's five seconds: still shown at 4.9, gone by 5.2.
    w.run_for(4.9, 0.1);
    EXPECT_TRUE(bridge.toast_object()->active_self());
    w.run_for(0.3, 0.1);
    EXPECT_FALSE(bridge.toast_object()->active_self());

    bridge.call_static_void(plugin, "DisplayToast", {JavaRef{3}, std::string("Again"), 5});
    EXPECT_TRUE(bridge.toast_object()->active_self());
    bridge.call_static_void(plugin, "ForceEndToast", {});
    EXPECT_FALSE(bridge.toast_object()->active_self());
}

}  // namespace
}  // namespace pc
