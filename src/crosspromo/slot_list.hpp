#pragma once

#include "crosspromo/qor_grouping.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pure steps of the cross-promotion fetches: reading the slot list, the slot tests, the
// per-screen grouping and selection, and the local names of banner images. The manager's
// routines run them between their waits; the fuzz target runs them on hostile input.
namespace pc::qor {

struct Slot {
    std::string slotid;
    std::string adurl;
    std::string imgurl;
};

// Deepest nesting of arrays and objects a slot list may have.
inline constexpr int kMaxSlotListDepth = 32;
// Most slots a list may have: nine screens of a few games each need far fewer, and the steps
// that read the slots run on the game thread.
inline constexpr std::size_t kMaxSlots = 4096;

// Arrays and objects in `text` nest deeper than `limit`; exact for valid JSON, in one pass.
[[nodiscard]] bool NestedDeeperThan(std::string_view text, int limit);
// Parses a slot-list document; nullopt with `error` unless it is an object whose "slots" is
// an array of at most kMaxSlots.
[[nodiscard]] std::optional<nlohmann::json> ParseSlotList(std::string_view text, std::string& error);
// The same list with its slots from the last to the first, written out and read back.
[[nodiscard]] nlohmann::json ReverseSlotList(const nlohmann::json& root);

// The three string members of a slot object; nullopt with `error` when one is missing or not a string.
[[nodiscard]] std::optional<Slot> ReadSlot(const nlohmann::json& node, std::string& error);
// The digit before the last character of "slotid"; nullopt when there is none.
[[nodiscard]] std::optional<int> ScreenNumber(std::string_view slotid);
// Some installed package name occurs in the address.
[[nodiscard]] bool IsInstalled(std::string_view adurl, const std::vector<std::string>& installed);
// The text between the first and the second "=" of a store address; nullopt without "=".
[[nodiscard]] std::optional<std::string_view> PackageName(std::string_view adurl);
// Package names from the plugin's answer (each followed by ","); empty when none remain.
[[nodiscard]] std::vector<std::string> ParsePackageAnswer(std::string_view answer);

// An image address without a scheme is taken relative to the slot list's own address.
[[nodiscard]] std::string ResolveImageURL(std::string_view list_url, std::string_view imgurl);

// Whether an image address of a slot list may be fetched: a list from a server names images
// on servers only (http or https); only a list shipped with the game may name local files.
[[nodiscard]] bool MayFetchImage(std::string_view list_url, std::string_view image_url);

// Eligibility of a slot of a screen in one run.
using SlotFilter = std::function<bool(const Slot&, int screen)>;

// Grouping pass of the main fetch over a reversed list: one record per screen, screens
// 1, 2, 3... in order and each kept together; false with `error` otherwise.
[[nodiscard]] bool GroupMainSlots(const nlohmann::json& root, const SlotFilter& eligible,
                                  std::vector<QOR_Grouping>& groups, std::string& error);

struct MainBanner {
    std::string adurl;
    std::string imgurl;
    bool found = false;
};

// Stored rotation positions: read (screen) and write (screen, position).
struct RotationStore {
    std::function<int(int screen)> read;
    std::function<void(int screen, int position)> write;
    std::function<bool(int screen)> rotates;
};

// Selection pass of the main fetch: one banner per record, chosen by the screen's next
// rotation position. A screen without an eligible slot gives a banner with found false.
[[nodiscard]] bool SelectMainSlots(const nlohmann::json& root, const SlotFilter& eligible,
                                   const std::vector<QOR_Grouping>& groups, const RotationStore& store,
                                   std::vector<MainBanner>& banners, std::string& error);

// Candidates of the backscreen fetch, appended in document order; each promoted game once.
[[nodiscard]] bool CollectBackscreenSlots(const nlohmann::json& root, bool skip_installed_check,
                                          const std::vector<std::string>& installed,
                                          std::string_view list_url, std::vector<std::string>& urls,
                                          std::vector<std::string>& image_urls, std::string& error);

// Key, stamp and local file name of a banner image address.
struct ImageName {
    std::string key;           // the address up to the first "?"
    int stamp = 0;             // between the first and a second "?", else 0
    std::string Filename;      // last segment of the key without its last extension
    std::string Filetype;      // that extension with its dot, or empty
    std::string FullFilename;  // Filename + "_" + stamp + Filetype
    bool renamed = false;      // the segment was unsafe as a file name and was replaced
};

// Longest local name kept as derived; longer ones are replaced.
inline constexpr std::size_t kMaxLocalNameLength = 120;

[[nodiscard]] int ParseTimeStamp(std::string_view text);
[[nodiscard]] ImageName DeriveImageName(std::string_view image_url);
// A name that stays a plain file directly inside the folder it is put in.
[[nodiscard]] bool IsSafeLocalName(std::string_view name);

}  // namespace pc::qor
