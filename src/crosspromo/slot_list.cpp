/*
 * Turns a downloaded slot list into banner choices and works out addresses and file names for
 * their images. ParseSlotList checks the outer shape of the document; the later passes assume that
 * shape and check each slot as they read it. For the main list, GroupMainSlots collects the
 * eligible slots of each screen and SelectMainSlots picks one per screen by those counts, so both
 * need the same document and filter. The backscreen list takes one flat pass that drops repeated
 * packages. No state is kept here between calls.
 */
#include "crosspromo/slot_list.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace pc::qor {
namespace {

using nlohmann::json;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

const json& slots_of(const json& root) { return root.at("slots"); }

// Reads slot `i` and its screen number; false with `error` when either breaks the format.
bool read_with_screen(const json& node, std::size_t i, Slot& slot, int& screen, std::string& error) {
    auto s = ReadSlot(node, error);
    if (!s) {
        error = fmt::format("slot {}: {}", i, error);
        return false;
    }
    auto n = ScreenNumber(s->slotid);
    if (!n) {
        error = fmt::format("slot {}: \"slotid\" \"{}\" has no screen digit before its last character", i,
                            s->slotid);
        return false;
    }
    slot = std::move(*s);
    screen = *n;
    return true;
}

std::uint64_t fnv1a(std::string_view s) {
    // 64-bit FNV-1a, wrapping modulo 2^64. Its result names a stored file, so it must be the same
    // in every run, which std::hash does not promise.
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool is_plain_extension(std::string_view ext) {
    // The size includes the dot: ".png" passes, a lone "." does not, and the longest form accepted
    // is a dot with nine letters or digits.
    if (ext.size() < 2 || ext.size() > 10 || ext[0] != '.') return false;
    for (char c : ext.substr(1))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

bool NestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets inside text are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::optional<json> ParseSlotList(std::string_view text, std::string& error) {
    // Nesting beyond any slot list's is refused: writing it out again would recurse that
    // deep. Counted in one pass before parsing, which a per-value callback would slow tenfold.
    if (NestedDeeperThan(text, kMaxSlotListDepth)) {
        error = "the slot list is nested too deeply";
        return std::nullopt;
    }
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        error = "the slot list is not JSON";
        return std::nullopt;
    }
    // The contains test must come before the subscript, which would insert a null "slots" into an
    // object that lacks it.
    if (!root.is_object() || !root.contains("slots") || !root["slots"].is_array()) {
        error = "the slot list has no \"slots\" array";
        return std::nullopt;
    }
    if (root["slots"].size() > kMaxSlots) {
        error = fmt::format("the slot list has {} slots, more than the {} a list may have",
                            root["slots"].size(), kMaxSlots);
        return std::nullopt;
    }
    return root;
}

// Writes the slots back to front as text and parses that again; other members of the root are
// dropped. Slots 2b, 2a, 1b, 1a become 1a, 1b, 2a, 2b, the rising screen order GroupMainSlots
// demands. An empty list gives an empty array.
json ReverseSlotList(const json& root) {
    const json& slots = slots_of(root);
    std::string text = "{\"slots\":[";
    for (std::size_t i = slots.size(); i-- > 0;) {
        text += slots[i].dump(-1, ' ', false, json::error_handler_t::replace);
        if (i > 0) text += ",";
    }
    text += "]}";
    return json::parse(text);
}

std::optional<Slot> ReadSlot(const json& node, std::string& error) {
    if (!node.is_object()) {
        error = "not an object";
        return std::nullopt;
    }
    Slot slot;
    for (auto [name, out] :
         {std::pair{"slotid", &slot.slotid}, {"adurl", &slot.adurl}, {"imgurl", &slot.imgurl}}) {
        auto it = node.find(name);
        if (it == node.end() || !it->is_string()) {
            error = fmt::format("member \"{}\" is missing or not a string", name);
            return std::nullopt;
        }
        *out = it->get<std::string>();
    }
    return slot;
}

// Reads one digit, the last character but one: "1a" gives 1 and "12b" gives 2, so screens above 9
// cannot be expressed.
std::optional<int> ScreenNumber(std::string_view slotid) {
    if (slotid.size() < 2) return std::nullopt;
    char c = slotid[slotid.size() - 2];
    if (c < '0' || c > '9') return std::nullopt;
    return c - '0';
}

bool IsInstalled(std::string_view adurl, const std::vector<std::string>& installed) {
    for (const auto& name : installed)
        if (adurl.find(name) != std::string_view::npos) return true;
    return false;
}

// Takes the text between the first "=" and the next one or the end: "details?id=com.a.b" gives
// "com.a.b".
std::optional<std::string_view> PackageName(std::string_view adurl) {
    auto first = adurl.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    auto rest = adurl.substr(first + 1);
    return rest.substr(0, rest.find('='));
}

std::vector<std::string> ParsePackageAnswer(std::string_view answer) {
    std::vector<std::string> out;
    // Trimmed first, so that the character removed below is the separator and not a line end.
    // "a.b, c.d," gives a.b and c.d.
    std::string_view s = trim(answer);
    if (s.empty()) return out;
    s.remove_suffix(1);  // the separator after the last name
    while (!s.empty()) {
        auto comma = s.find(',');
        // A piece of blanks would match every address; it names no package.
        std::string_view piece = trim(s.substr(0, comma));
        if (!piece.empty()) out.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return out;
}

std::string ResolveImageURL(std::string_view list_url, std::string_view imgurl) {
    if (imgurl.empty() || imgurl.find("://") != std::string_view::npos) return std::string(imgurl);
    // Only plain names below the list's folder; anything climbing out stays as it is (and fails).
    if (imgurl.front() == '/' || imgurl.find("..") != std::string_view::npos) return std::string(imgurl);
    // The query is cut first because it may hold slashes of its own. A list at .../ad/1.json?v=2
    // and the image x.png give .../ad/x.png.
    std::string_view base = list_url.substr(0, list_url.find_first_of("?#"));
    auto slash = base.rfind('/');
    if (slash == std::string_view::npos || base.find("://") == std::string_view::npos)
        return std::string(imgurl);
    return std::string(base.substr(0, slash + 1)) + std::string(imgurl);
}

// An address without "://" has an empty scheme and is refused, which also stops the relative names
// that ResolveImageURL left unresolved. A "file" image needs a list that itself has a "file"
// address.
bool MayFetchImage(std::string_view list_url, std::string_view image_url) {
    const auto scheme = [](std::string_view url) {
        std::string s(url.substr(0, url.find("://") == std::string_view::npos ? 0 : url.find("://")));
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string image = scheme(image_url);
    if (image == "http" || image == "https") return true;
    return scheme(list_url) == "file" && image == "file";
}

bool GroupMainSlots(const json& root, const SlotFilter& eligible, std::vector<QOR_Grouping>& groups,
                    std::string& error) {
    int last = 0;
    const json& slots = slots_of(root);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot slot;
        int screen = 0;
        if (!read_with_screen(slots[i], i, slot, screen, error)) return false;
        if (screen < 1) {
            error = fmt::format("slot {}: screen 0 is not a screen; screens run from 1", i);
            return false;
        }
        if (screen != last) {
            // Record screen - 1 must be the one appended now.
            if (screen != last + 1) {
                error = fmt::format(
                    "slot {}: screen {} follows screen {}; screens must run 1, 2, 3... each kept "
                    "together",
                    i, screen, last);
                return false;
            }
            // A group is added even if none of the screen's slots turn out eligible; the empty
            // group is what tells FetchMainBanners to re-run with installed games.
            groups.emplace_back().ScreenID(screen);
            last = screen;
        }
        if (eligible(slot, screen))
            groups[screen - 1].SlotIDs().push_back(slot.slotid.substr(slot.slotid.size() - 1));
    }
    return true;
}

bool SelectMainSlots(const json& root, const SlotFilter& eligible, const std::vector<QOR_Grouping>& groups,
                     const RotationStore& store, std::vector<MainBanner>& banners, std::string& error) {
    std::vector<int> positions(groups.size(), -1);
    std::vector<MainBanner> picked(groups.size());
    int last = 0;
    int counter = 0;
    const json& slots = slots_of(root);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot slot;
        int screen = 0;
        if (!read_with_screen(slots[i], i, slot, screen, error)) return false;
        if (screen < 1 || static_cast<std::size_t>(screen) > groups.size()) {
            error = fmt::format("slot {}: screen {} has no group", i, screen);
            return false;
        }
        if (!eligible(slot, screen)) continue;
        if (screen == last) {
            ++counter;
        } else {
            const int stored = store.read(screen);
            const auto count = static_cast<long long>(groups[screen - 1].SlotIDs().size());
            // Rotation moves one on from the stored place: with three slots, stored 0 gives 1, and
            // stored 2 gives 3, which is out of range and wraps to 0. The sum is made in long long
            // because a stored INT_MAX plus 1 would overflow int.
            const long long next = static_cast<long long>(stored) + 1;
            // A stored value outside the screen's slots starts the rotation again.
            positions[screen - 1] = (next >= 0 && next < count) ? static_cast<int>(next) : 0;
            if (screen >= 1 && screen <= 5 && store.rotates(screen))
                store.write(screen, positions[screen - 1]);
            last = screen;
            counter = 0;
        }
        // `counter` runs over the screen's eligible slots alone, matching what GroupMainSlots
        // counted; with position 1, the second such slot is taken.
        if (counter == positions[screen - 1]) picked[screen - 1] = {slot.adurl, slot.imgurl, true};
    }
    for (auto& p : picked) banners.push_back(std::move(p));
    return true;
}

bool CollectBackscreenSlots(const json& root, bool skip_installed_check,
                            const std::vector<std::string>& installed, std::string_view list_url,
                            std::vector<std::string>& urls, std::vector<std::string>& image_urls,
                            std::string& error) {
    const json& slots = slots_of(root);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot slot;
        int screen = 0;
        // The screen number is not used further, but a slot id without one still fails the whole
        // list.
        if (!read_with_screen(slots[i], i, slot, screen, error)) return false;
        if (!skip_installed_check && IsInstalled(slot.adurl, installed)) continue;
        bool duplicate = false;
        // `urls` may already hold games from an earlier pass, and they count as known too. If it
        // lists "id=com.a.b", a later address containing com.a.b is skipped.
        for (const auto& known : urls) {
            auto package = PackageName(known);
            if (!package) {
                error = fmt::format("slot {}: listed \"adurl\" \"{}\" has no \"=\" before its package name",
                                    i, known);
                return false;
            }
            if (slot.adurl.find(*package) != std::string::npos) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) continue;
        urls.push_back(slot.adurl);
        image_urls.push_back(ResolveImageURL(list_url, slot.imgurl));
    }
    return true;
}

int ParseTimeStamp(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    for (char c : s)
        if (c < '0' || c > '9') return 0;
    std::int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // The bound is one above INT_MAX so that "-2147483648" can still be read; "2147483648"
        // without the sign gets past here and becomes 0 at the range test below. Stopping early
        // also keeps a long digit string from overflowing the 64-bit value.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<int>(value);
}

bool IsSafeLocalName(std::string_view name) {
    if (name.empty() || name.size() > kMaxLocalNameLength || name == "." || name == "..") return false;
    // Read as unsigned, the bytes of non-ASCII UTF-8 characters are 0x80 and up and pass; as
    // signed char they would be negative and fail the control-character test.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        switch (c) {
            case '/':
            case '\\':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
            case '#':
                return false;
            default:
                break;
        }
    }
    return true;
}

// An image at .../cat.png?17 gets the key .../cat.png, stamp 17 and the file name cat_17.png. A
// new stamp thus gives a new file and, through NeedToDownload, a new download. A query that is not
// a plain number, such as ?v=3, gives stamp 0.
ImageName DeriveImageName(std::string_view image_url) {
    ImageName n;
    auto q = image_url.find('?');
    n.key = std::string(image_url.substr(0, q));
    if (q != std::string_view::npos) {
        auto rest = image_url.substr(q + 1);
        n.stamp = ParseTimeStamp(rest.substr(0, rest.find('?')));
    }
    std::string_view segment = n.key;
    if (auto slash = segment.rfind('/'); slash != std::string_view::npos) segment.remove_prefix(slash + 1);
    auto dot = segment.rfind('.');
    if (dot == std::string_view::npos) {
        n.Filename = std::string(segment);
    } else {
        n.Filename = std::string(segment.substr(0, dot));
        if (dot + 1 < segment.size()) n.Filetype = std::string(segment.substr(dot));
    }
    n.FullFilename = fmt::format("{}_{}{}", n.Filename, n.stamp, n.Filetype);
    if (!IsSafeLocalName(n.FullFilename)) {
        // Named after the whole key instead, so distinct hostile addresses stay distinct files.
        n.renamed = true;
        n.Filename = fmt::format("qor_{:016x}", fnv1a(n.key));
        // An odd file type may be what made the name unfit, so just plain ones are kept. The new
        // name is "qor_", 16 hex digits, the stamp and, if kept, the type.
        if (!is_plain_extension(n.Filetype)) n.Filetype.clear();
        n.FullFilename = fmt::format("{}_{}{}", n.Filename, n.stamp, n.Filetype);
    }
    return n;
}

}  // namespace pc::qor
