#include "crosspromo/jar_loader.hpp"

#include "support/crosspromo_world.hpp"
#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

// A Java side that cannot be attached to.
class DetachedBridge final : public JavaBridge {
public:
    explicit DetachedBridge(float dpi) : dpi_(dpi) {}
    int attach_current_thread() override { return -1; }
    JavaRef find_class(std::string_view) override { return JavaRef{1}; }
    JavaRef get_static_object_field(JavaRef, std::string_view) override { return JavaRef{2}; }
    std::optional<std::string> call_static_string(JavaRef, std::string_view,
                                                  const std::vector<JavaArg>&) override {
        ++calls;
        return "x,";
    }
    int call_static_int(JavaRef, std::string_view, const std::vector<JavaArg>&) override { return ++calls; }
    void call_static_void(JavaRef, std::string_view, const std::vector<JavaArg>&) override { ++calls; }
    float screen_dpi() const override { return dpi_; }
    int calls = 0;

private:
    float dpi_;
};

class JarLoaderTest : public ::testing::Test {
protected:
    JarLoaderTest() { test::reset_crosspromo_statics(); }
    // The body of a destructor runs before the members are destroyed, so the statics are reset
    // while the world still exists.
    ~JarLoaderTest() override { test::reset_crosspromo_statics(); }
    test::TestWorld w;
};

TEST_F(JarLoaderTest, SecondLoaderInASceneDestroysItsOwnObject) {
    w.spawn("First").add_component<JarLoader>();
    w.spawn("Second").add_component<JarLoader>();
    w.step();
    EXPECT_NE(w.find("First"), nullptr);
    // The newcomer gives way and takes its whole object with it; the first loader stays.
    EXPECT_EQ(w.find("Second"), nullptr);
}

TEST_F(JarLoaderTest, PackageListBeforeAnyLoaderCreatesOneAndAsksThePlugin) {
    DesktopJavaBridge bridge(w.engine, "com.velmora.a,org.x.y", [] { return 96.0f; });
    w.engine.set_service<JavaBridge>(&bridge);
    // Of the installed packages only those starting with the prefix are returned, each followed by
    // a comma, even the last.
    EXPECT_EQ(JarLoader::GetPackageList(w.engine, "com.velmora."), "com.velmora.a,");
    EXPECT_NE(w.find("JarLoaderObj"), nullptr);
    EXPECT_TRUE(JarLoader::ScriptReady);
    EXPECT_TRUE(JarLoader::JavaClass);
    // Not created twice.
    EXPECT_EQ(JarLoader::GetPackageList(w.engine, "org."), "org.x.y,");
    // The count is taken after a step, when a surplus loader would have had its chance to start.
    w.step();
    int loaders = 0;
    for (auto* l : w.engine.find_objects_of_type<JarLoader>()) loaders += l != nullptr;
    EXPECT_EQ(loaders, 1);
}

TEST_F(JarLoaderTest, WithoutTheJavaSideDensityFallsBackToTheScreenRoundedHalfToEven) {
    // Exact halves go to the even neighbour: 320.5 becomes 320 while 321.5 becomes 322.
    for (auto [dpi, density] : {std::pair{320.5f, 320}, {321.5f, 322}, {159.4f, 159}}) {
        DetachedBridge java(dpi);
        w.engine.set_service<JavaBridge>(&java);
        EXPECT_EQ(JarLoader::GetDensity(w.engine), density) << dpi;
        EXPECT_EQ(JarLoader::GetPackageList(w.engine, "com.velmora."), "");
        JarLoader::DisplayToastMessage(w.engine, "hi");
        JarLoader::CancelToastMessage(w.engine);
        // Density, package list and both toast functions must all stop before they reach a Java
        // method.
        EXPECT_EQ(java.calls, 0);
        // The bridge lives for one pass of the loop, so the engine must let go of it before it is
        // destroyed.
        w.engine.set_service<JavaBridge>(nullptr);
    }
}

TEST_F(JarLoaderTest, DiagnosticsReachTheLogOnlyWhenLoggingIsEnabled) {
    DetachedBridge java(100);
    w.engine.set_service<JavaBridge>(&java);
    (void)JarLoader::GetPackageList(w.engine, "com.velmora.");
    EXPECT_FALSE(w.log.contains("Failed to attach current thread to Java (Dalvik) VM"));
    JarLoader::LoggingEnabled = true;
    (void)JarLoader::GetPackageList(w.engine, "com.velmora.");
    // Counts of exactly one show two things: the call made before logging was enabled left no
    // message, and the second call reports each stage of the failure once.
    EXPECT_EQ(w.log.count(LogLevel::Info, "Failed to attach current thread to Java (Dalvik) VM"), 1);
    EXPECT_EQ(w.log.count(LogLevel::Info,
                          "The Java class or ActivityContext wasn't ready when getting package list!"),
              1);
    EXPECT_EQ(w.log.count(LogLevel::Info, "Output was null or empty!"), 1);
}

TEST_F(JarLoaderTest, ToastsGoThroughThePlugin) {
    DesktopJavaBridge bridge(w.engine, "", [] { return 96.0f; });
    w.engine.set_service<JavaBridge>(&bridge);
    JarLoader::LoggingEnabled = true;
    JarLoader::DisplayToastMessage(w.engine, "Hello");
    ASSERT_NE(bridge.toast_object(), nullptr);
    EXPECT_TRUE(bridge.toast_object()->active_self());
    EXPECT_TRUE(w.log.contains("Toast has been popped!"));
    JarLoader::CancelToastMessage(w.engine);
    // Cancelling hides the toast's object but does not destroy it, so it can still be asked for
    // its state.
    EXPECT_FALSE(bridge.toast_object()->active_self());
    EXPECT_TRUE(w.log.contains("Toast has been cancelled!"));
}

}  // namespace
}  // namespace pc
