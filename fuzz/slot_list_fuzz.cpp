// libFuzzer target over the cross-promotion slot-list steps and the banner image names.
// Input: a package answer, a newline, then a slot-list document.
#include "crosspromo/slot_list.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

using namespace pc::qor;

// Aborts in every build, unlike assert, and libFuzzer records the abort as a crash together with
// the input.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void check_image_name(std::string_view url) {
    const ImageName n = DeriveImageName(url);
    check(IsSafeLocalName(n.FullFilename), "local name is safe");
    check(n.FullFilename.find('/') == std::string::npos, "local name has no separator");
    check(n.FullFilename.size() <= kMaxLocalNameLength, "local name is short");
    // substr clamps to the address length, so a key longer than the address fails here too.
    check(url.substr(0, n.key.size()) == n.key, "key is the start of the address");
    check(n.FullFilename == n.Filename + "_" + std::to_string(n.stamp) + n.Filetype,
          "name is built from its parts");
}

// Scalars count 0 and an empty array or object 1, so {"slots":[{}]} has depth 3.
int depth_of(const nlohmann::json& j) {
    int deepest = 0;
    if (j.is_structured())
        for (const auto& child : j) deepest = std::max(deepest, depth_of(child));
    return j.is_structured() ? deepest + 1 : 0;
}

// The one-pass count never passes a document nested deeper than it says, and agrees with the
// parser exactly unless a NUL ends what the parser reads (the count goes on past it).
void check_nesting(std::string_view text) {
    // The false argument turns off exceptions: bad JSON comes back as a discarded value, for which
    // there is no depth to compare.
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return;
    const bool exact = text.find('\0') == std::string_view::npos;
    for (int limit : {0, 1, 2, 5, kMaxSlotListDepth}) {
        const bool deeper = depth_of(j) > limit;
        if (deeper) check(NestedDeeperThan(text, limit), "nesting is never under-counted");
        if (exact) check(NestedDeeperThan(text, limit) == deeper, "nesting count matches the parser");
    }
}

// Takes one document through parsing, backscreen collection, reversal, grouping and banner
// selection. A step that refuses its input ends the run quietly, except that a refused backscreen
// collection only skips its own checks; what is tested is the results of the steps that succeed.
void run_document(const std::vector<std::string>& installed, std::string_view text) {
    check_nesting(text);
    std::string error;
    auto root = ParseSlotList(text, error);
    if (!root) return;
    const std::string list_url = "http://127.0.0.1/ad/1.json";
    for (bool skip : {false, true}) {
        std::vector<std::string> urls, images;
        if (CollectBackscreenSlots(*root, skip, installed, list_url, urls, images, error)) {
            check(urls.size() == images.size(), "backscreen lists run in step");
            for (const auto& i : images) check_image_name(i);
        }
    }
    const nlohmann::json reversed = ReverseSlotList(*root);
    check(reversed["slots"].size() == (*root)["slots"].size(), "reversal keeps every slot");
    std::vector<bool> skip_flags;
    // Holds skip_flags by reference, and its answers change once that is filled. During grouping
    // it is empty, so installed packages are turned away; during selection a screen whose group
    // came out empty accepts them. The adurl test comes first, so no flag overrides it. Screens
    // count from 1: screen 0 wraps to a huge index and fails the bounds test.
    auto eligible = [&](const Slot& slot, int screen) {
        if (slot.adurl.find("com.Velmora.Driftmoor") != std::string::npos) return false;
        const auto at = static_cast<std::size_t>(screen - 1);
        return (at < skip_flags.size() && skip_flags[at]) || !IsInstalled(slot.adurl, installed);
    };
    std::vector<pc::QOR_Grouping> groups;
    if (!GroupMainSlots(reversed, eligible, groups, error)) return;
    for (std::size_t i = 0; i < groups.size(); ++i)
        check(groups[i].ScreenID() == static_cast<int>(i) + 1, "groups in order");
    for (const auto& g : groups) skip_flags.push_back(g.SlotIDs().empty());
    std::map<int, int> stored;
    // A screen with nothing stored starts from a position between -2 and 4 set by the text length,
    // for example 15 % 7 - 2 = -1, so selection also meets negative positions and ones that may
    // lie past the end of a group. Once written, a position is read back as stored.
    RotationStore store{
        [&](int s) { return stored.count(s) ? stored[s] : static_cast<int>(text.size() % 7) - 2; },
        [&](int s, int p) { stored[s] = p; }, [](int s) { return s % 2 == 1; }};
    std::vector<MainBanner> banners;
    if (!SelectMainSlots(reversed, eligible, groups, store, banners, error)) return;
    // A screen without a usable slot still has its entry, with found false, and its address is
    // left unchecked below.
    check(banners.size() == groups.size(), "one banner per screen");
    for (const auto& b : banners)
        if (b.found) check_image_name(ResolveImageURL(list_url, b.imgurl));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The whole input also serves as an image address, newlines and all, so name derivation sees
    // arbitrary bytes even when no document parses.
    check_image_name(input);
    const auto newline = input.find('\n');
    const std::string_view answer = input.substr(0, newline);
    // Without a newline the package answer is the entire input. The guard is needed because npos +
    // 1 wraps to 0, which would make the document the entire input as well.
    const std::string_view document =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const std::vector<std::string> installed = ParsePackageAnswer(answer);
    for (const auto& name : installed) check(!name.empty(), "no empty package name");
    run_document(installed, document);
    return 0;
}
