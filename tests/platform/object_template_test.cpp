/*
 * Checks the order inside ObjectTemplate::instantiate: the builder fills the new object under its
 * parent first, and its components awake after that.
 */
#include "platform/object_template.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

// Records whether its field was set before awake ran.
struct Marker final : Component {
    int value = 0;
    // Stays -1 if awake does not run.
    int seen_in_awake = -1;

private:
    void awake() override { seen_in_awake = value; }
};

TEST(ObjectTemplate, EachCopyIsBuiltUnderTheParentBeforeItAwakes) {
    TestWorld w;
    GameObject& parent = w.spawn("Container");
    int built = 0;
    ObjectTemplate t("Item", [&built](GameObject& root) {
        // The first copy gets 1 and the second 2. If awake ran inside add_component, before this
        // assignment, it would record 0.
        root.add_component<Marker>().value = ++built;
        root.scene().create("Child", &root);
    });
    GameObject& a = t.instantiate(parent);
    GameObject& b = t.instantiate(parent);
    ASSERT_EQ(parent.child_count(), 2u);
    EXPECT_EQ(parent.child(0), &a);
    EXPECT_EQ(parent.child(1), &b);
    EXPECT_EQ(a.get_component<Marker>()->seen_in_awake, 1);
    EXPECT_EQ(b.get_component<Marker>()->seen_in_awake, 2);
    EXPECT_EQ(b.child_count(), 1u);
    EXPECT_TRUE(b.active_self());
}

}  // namespace
}  // namespace pc::test
