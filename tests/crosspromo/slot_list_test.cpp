/*
 * Tests the functions behind the banner slots: naming a local image file after its address,
 * splitting the package answer, reading slot ids, parsing and reversing the slot list, resolving
 * image addresses and choosing a main banner. Several tests loop over a table and stream the
 * input, so a failure names its case. The last one follows the longest path: the list from
 * ParseSlotList is grouped by GroupMainSlots, and SelectMainSlots combines list, groups and a
 * stored position into a banner.
 */
#include "crosspromo/slot_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::qor {
namespace {

struct NameCase {
    std::string url;
    std::string key;
    int stamp;
    std::string filename, filetype, full;
};

TEST(BannerImageName, IsLastSegmentStampAndExtension) {
    // The first question mark ends the key and the stamp runs to the next one, so "?5?9" gives 5.
    // Surrounding spaces and a leading plus are accepted, but trailing letters or a value past
    // int, such as 2147483648, give 0. The last dot of the last segment splits the name:
    // pic.tar.gz becomes pic.tar and .gz. The lowest int is written as a subtraction because
    // 2147483648 is too large for an int.
    const std::vector<NameCase> cases{
        {"http://h/ad/banner1.png?17", "http://h/ad/banner1.png", 17, "banner1", ".png", "banner1_17.png"},
        {"http://h/ad/banner1.png", "http://h/ad/banner1.png", 0, "banner1", ".png", "banner1_0.png"},
        {"http://h/a.b/pic.tar.gz?5?9", "http://h/a.b/pic.tar.gz", 5, "pic.tar", ".gz", "pic.tar_5.gz"},
        {"http://h/noext? -42 ", "http://h/noext", -42, "noext", "", "noext_-42"},
        {"http://h/x.png?+8", "http://h/x.png", 8, "x", ".png", "x_8.png"},
        {"http://h/x.png?12abc", "http://h/x.png", 0, "x", ".png", "x_0.png"},
        {"http://h/x.png?2147483648", "http://h/x.png", 0, "x", ".png", "x_0.png"},
        {"http://h/x.png?-2147483648", "http://h/x.png", -2147483647 - 1, "x", ".png", "x_-2147483648.png"},
        {"http://h/.png?1", "http://h/.png", 1, "", ".png", "_1.png"},
    };
    for (const auto& c : cases) {
        ImageName n = DeriveImageName(c.url);
        EXPECT_EQ(n.key, c.key) << c.url;
        EXPECT_EQ(n.stamp, c.stamp) << c.url;
        EXPECT_EQ(n.Filename, c.filename) << c.url;
        EXPECT_EQ(n.Filetype, c.filetype) << c.url;
        EXPECT_EQ(n.FullFilename, c.full) << c.url;
        EXPECT_FALSE(n.renamed) << c.url;
    }
}

TEST(BannerImageName, HostileSegmentsGetASafeNameThatStaysDistinct) {
    const std::vector<std::string> hostile{
        "http://h/",           // no segment at all: "_0" is fine, but check below
        "..\\..\\evil.png?1",  // backslash separators, no "/" at all
        "http://h/a\\..\\b.png",
        std::string("http://h/ctl\x01name.png"),
        std::string("http://h/nul") + '\0' + "x.png",
        "http://h/" + std::string(300, 'a') + ".png",
        "http://h/c:evil.png",
        "http://h/frag#x.png",
    };
    std::vector<std::string> names;
    for (const auto& url : hostile) {
        ImageName n = DeriveImageName(url);
        EXPECT_TRUE(IsSafeLocalName(n.FullFilename)) << n.FullFilename;
        EXPECT_EQ(n.FullFilename.find('/'), std::string::npos);
        EXPECT_LE(n.FullFilename.size(), kMaxLocalNameLength);
        names.push_back(n.FullFilename);
    }
    EXPECT_EQ(names[0], "_0");  // safe as derived, kept
    // Index 0 kept its derived name, so the prefix is expected from index 1 on. Each replacement
    // is compared with the earlier ones, since two addresses with one local name would name the
    // same file.
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(names[i].starts_with("qor_")) << names[i];
        for (std::size_t j = 1; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }
    EXPECT_TRUE(
        DeriveImageName("http://h/" + std::string(300, 'a') + ".png?3").FullFilename.ends_with("_3.png"));
}

TEST(PackageAnswer, DropsTheLastSeparatorAndEmptyPieces) {
    struct Case {
        std::string answer;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases{
        {"com.velmora.a,com.velmora.b,", {"com.velmora.a", "com.velmora.b"}},
        {"  com.velmora.a , com.velmora.b,  ", {"com.velmora.a", "com.velmora.b"}},
        {"x", {}},
        {"", {}},
        {",,,", {}},
        {"a, ,b,", {"a", "b"}},               // a blank piece would match every address
        {"com.velmora.a", {"com.velmora."}},  // no trailing separator: its last character goes
    };
    for (const auto& c : cases) EXPECT_EQ(ParsePackageAnswer(c.answer), c.names) << c.answer;
}

TEST(SlotTests, ScreenNumberPackageNameAndInstalled) {
    // In these ids the number is the character before the last, which must be a digit: "a" has no
    // such character and "ab" has a letter there.
    EXPECT_EQ(ScreenNumber("slot2b"), 2);
    EXPECT_EQ(ScreenNumber("9z"), 9);
    EXPECT_EQ(ScreenNumber("x0a"), 0);
    EXPECT_EQ(ScreenNumber("a"), std::nullopt);
    EXPECT_EQ(ScreenNumber("ab"), std::nullopt);
    EXPECT_EQ(PackageName("market://details?id=com.a.b"), "com.a.b");
    EXPECT_EQ(PackageName("x?id=com.a.b&ref=2"), "com.a.b&ref");
    EXPECT_EQ(PackageName("no-equals"), std::nullopt);
    // A partial name is enough: "com.a" matches "com.a.b".
    EXPECT_TRUE(IsInstalled("market://details?id=com.a.b", {"zzz", "com.a"}));
    EXPECT_FALSE(IsInstalled("market://details?id=com.a.b", {"com.A"}));  // case matters
    EXPECT_FALSE(IsInstalled("anything", {}));
}

TEST(SlotList, ReversalKeepsEverySlotInOppositeOrder) {
    std::string error;
    auto root = ParseSlotList(
        R"({"slots":[{"slotid":"3a","x":[1,{"y":"\u00e9"}]},{"slotid":"2a"},{"slotid":"1a"}]})", error);
    ASSERT_TRUE(root) << error;
    auto reversed = ReverseSlotList(*root);
    ASSERT_EQ(reversed["slots"].size(), 3u);
    EXPECT_EQ(reversed["slots"][0]["slotid"], "1a");
    EXPECT_EQ(reversed["slots"][2], (*root)["slots"][0]);
}

TEST(SlotList, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        bool deeper_than_two;
    };
    // Both kinds of bracket count, so an object holding an array has depth 2 and passes. An
    // escaped quote does not end a string, but a quote after an escaped backslash does, so the
    // [[0]] behind it reaches depth 3. Closing brackets lower the count again, and the unclosed
    // "[[[" is judged by its openings.
    for (const Case& c :
         {Case{R"({"a":[1]})", false}, Case{R"({"a":[[1]]})", true}, Case{R"({"a":"[[[[[{{{{"})", false},
          Case{R"({"a":"\"[[[[", "b":[]})", false}, Case{R"({"a":"\\", "b":[[0]]})", true},
          Case{R"([[]],[[]],[[]])", false}, Case{"[[[", true}})
        EXPECT_EQ(NestedDeeperThan(c.text, 2), c.deeper_than_two) << c.text;
}

TEST(SlotList, ListsTooDeepOrWithTooManySlotsAreRefused) {
    std::string error;
    // The object and the slots array add two levels: 40 inner arrays make 42 and are refused, 30
    // make 32 and pass.
    const std::string deep = "{\"slots\":[" + std::string(40, '[') + std::string(40, ']') + "]}";
    EXPECT_FALSE(ParseSlotList(deep, error));
    EXPECT_EQ(error, "the slot list is nested too deeply");
    const std::string ok_depth = "{\"slots\":[" + std::string(30, '[') + std::string(30, ']') + "]}";
    EXPECT_TRUE(ParseSlotList(ok_depth, error)) << error;
    std::string many = "{\"slots\":[";
    // Counting up to and including kMaxSlots builds one slot too many.
    for (std::size_t i = 0; i <= kMaxSlots; ++i) many += i ? ",{}" : "{}";
    many += "]}";
    EXPECT_FALSE(ParseSlotList(many, error));
    EXPECT_NE(error.find("more than the 4096"), std::string::npos) << error;
    // The text ends in ",{}]}", five characters, so erasing three from there removes the last slot
    // and leaves the closing "]}".
    many.erase(many.size() - 5, 3);  // one slot fewer
    EXPECT_TRUE(ParseSlotList(many, error)) << error;
}

TEST(ImageAddress, RelativeNamesResolveAgainstTheListOnly) {
    // A plain relative name replaces the last segment of the list's address, whose own query is
    // dropped while the image's is kept. Names that climb with ".." or start with a slash come
    // back unjoined.
    EXPECT_EQ(ResolveImageURL("file:///srv/ad/1.json", "banner1.png?3"), "file:///srv/ad/banner1.png?3");
    EXPECT_EQ(ResolveImageURL("http://h/ad/1.json?v=2", "img/b.png"), "http://h/ad/img/b.png");
    EXPECT_EQ(ResolveImageURL("http://h/ad/1.json", "https://cdn/b.png"), "https://cdn/b.png");
    EXPECT_EQ(ResolveImageURL("http://h/ad/1.json", "../secret.png"), "../secret.png");
    EXPECT_EQ(ResolveImageURL("http://h/ad/1.json", "/etc/passwd"), "/etc/passwd");
}

TEST(MainSelection, StoredPositionOutsideTheSlotsStartsAgainAtTheFirst) {
    std::string error;
    auto root = ParseSlotList(R"({"slots":[{"slotid":"1a","adurl":"a=1","imgurl":"i1"},
                                          {"slotid":"1b","adurl":"a=2","imgurl":"i2"},
                                          {"slotid":"1c","adurl":"a=3","imgurl":"i3"}]})",
                              error);
    ASSERT_TRUE(root);
    auto all = [](const Slot&, int) { return true; };
    std::vector<QOR_Grouping> groups;
    ASSERT_TRUE(GroupMainSlots(*root, all, groups, error));
    // The choice is the slot after the stored position: 0 gives index 1, "a=2". For 2 the next
    // index is 3, past the end, so the choice starts again at index 0, as it does for -7 and 99.
    for (auto [stored, chosen] :
         {std::pair{-7, "a=1"}, {-1, "a=1"}, {0, "a=2"}, {1, "a=3"}, {2, "a=1"}, {99, "a=1"}}) {
        std::vector<MainBanner> banners;
        RotationStore store{[&](int) { return stored; }, [](int, int) {}, [](int) { return false; }};
        ASSERT_TRUE(SelectMainSlots(*root, all, groups, store, banners, error));
        ASSERT_EQ(banners.size(), 1u);
        EXPECT_EQ(banners[0].adurl, chosen) << stored;
    }
}

}  // namespace
}  // namespace pc::qor
