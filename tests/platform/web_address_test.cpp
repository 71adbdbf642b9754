/*
 * Checks which web addresses may be opened, how addresses are built from parts, and how phone
 * store links turn into web pages. Opening runs against a test world whose application service
 * records the addresses it is given, so a refusal shows as a missing entry plus a log line.
 */
#include "platform/web_address.hpp"

#include "support/test_world.hpp"

#include <gtest/gtest.h>

namespace pc::test {
namespace {

TEST(WebAddress, OnlyHttpAddressesWithAPlainHostAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Besides other schemes, the refused forms include user names before the host, empty or
    // overlong ports, a missing host, spaces and control characters. The bytes c2 85 are the UTF-8
    // form of the control character U+0085, while the accented letter in the last case is allowed.
    // The literal is split before "b" because b is a hex digit and would be read as part of the \x
    // escape.
    for (Case c : {Case{"https://store.example/store/apps/details?id=a.b", true},
                   Case{"HTTP://store.example:8080/x", true}, Case{"https://store.example", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                   Case{"intent://x#Intent;end", false}, Case{"https://user@store.example/", false},
                   Case{"https://store.example:99999999/", false}, Case{"https://store.example:/", false},
                   Case{"https:///path", false}, Case{"https://store.example/a b", false},
                   Case{"https://store.example/\n", false}, Case{"store.example/x", false},
                   Case{"https://store.example/a\xc2\x85"
                        "b",
                        false},
                   Case{"https://store.example/caf\xc3\xa9", true}})
        EXPECT_EQ(web_address::is_openable(c.url), c.ok) << c.url;
}

// The slash ending the base and the one starting the path must merge into one. In the value,
// space, & and = are escaped so that they cannot start another parameter.
TEST(WebAddress, BuildEscapesTheQueryValueAndRefusesABaseWithAPath) {
    EXPECT_EQ(web_address::build("https://s.example/", "/store/apps/details", "id", "com.Tolvane.Pellacourt"),
              "https://s.example/store/apps/details?id=com.Tolvane.Pellacourt");
    EXPECT_EQ(web_address::build("https://s.example", "/p", "id", "a b&c=d"),
              "https://s.example/p?id=a%20b%26c%3Dd");
    EXPECT_FALSE(web_address::build("https://s.example/evil", "/p", "id", "x"));
    EXPECT_FALSE(web_address::build("ftp://s.example", "/p", "id", "x"));
}

TEST(WebAddress, OpenGoesThroughTheApplicationServiceOnlyWhenChecked) {
    TestWorld w;
    EXPECT_TRUE(web_address::open(w.engine, "https://s.example/p?id=1"));
    EXPECT_FALSE(web_address::open(w.engine, "file:///data/secret"));
    ASSERT_EQ(w.app.opened.size(), 1u);
    EXPECT_EQ(w.app.opened[0], "https://s.example/p?id=1");
    EXPECT_TRUE(w.log.contains("Refused to open the address \"file:///data/secret\""));
}

TEST(WebAddress, APhoneStoreLinkBecomesTheStoresWebPageOnADesktop) {
    struct Row {
        const char* link;
        std::optional<std::string> page;
    };
    // The scheme matches in either case, and only the id is carried over, so the referrer is
    // dropped. A link with an empty id, a line break in it, another action or another scheme gives
    // no page.
    for (const Row& r : std::initializer_list<Row>{
             {"market://details?id=com.velmora.racer",
              "https://s.example/store/apps/details?id=com.velmora.racer"},
             {"MARKET://details?id=com.velmora.racer&referrer=x",
              "https://s.example/store/apps/details?id=com.velmora.racer"},
             {"market://search?q=pub:Tolvane", "https://s.example/store/search?q=pub%3ATolvane"},
             {"market://details?id=", std::nullopt},
             {"market://details?id=a\nb", std::nullopt},
             {"market://launch?id=x", std::nullopt},
             {"https://s.example/p", std::nullopt},
             {"intent://details?id=x", std::nullopt}}) {
        EXPECT_EQ(web_address::store_web_page(r.link, "https://s.example"), r.page) << r.link;
    }
}

}  // namespace
}  // namespace pc::test
