/*
 * Checks and assembles the web addresses passed on to the application service. Scheme, host and
 * port are judged in one place, checked_rest, and both is_openable and build rely on it.
 * store_web_page only translates a store link into a call of build, and build sends its own result
 * through is_openable before returning it. So an address made here meets the same conditions as
 * one given to open from elsewhere.
 */
#include "platform/web_address.hpp"

#include "platform/app_services.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <cctype>

namespace pc::web_address {

namespace {

// The cast matters because std::isalnum is undefined for negative values, which a plain char above
// 0x7f may be. As '@' and '[' do not pass, "user@host" and bracketed IPv6 hosts are refused.
bool is_host_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

// Splits "scheme://authority" and checks both parts; the rest of the address is returned.
std::optional<std::string_view> checked_rest(std::string_view url) {
    std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    std::string scheme(url.substr(0, sep));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "https" && scheme != "http") return std::nullopt;
    std::string_view rest = url.substr(sep + 3);
    std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty() || !std::all_of(host.begin(), host.end(), is_host_char)) return std::nullopt;
    // A host shorter than its authority means that a colon followed it. "host:" is refused for its
    // empty port; otherwise one to five digits are needed, so "user:pw@host" fails here.
    if (host.size() < authority.size()) {
        std::string_view port = authority.substr(host.size() + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
    }
    // A bare authority gives an empty view and not nullopt: build has to tell "nothing follows"
    // from "refused".
    return end == std::string_view::npos ? std::string_view{} : rest.substr(end);
}

// Works byte by byte, so a UTF-8 character becomes several escapes: a space gives "%20" and the
// two bytes c3 a9 give "%C3%A9". '&', '=' and '#' are escaped too, which keeps a value from ending
// its own query field.
std::string escape(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

bool has_control_characters(std::string_view url) {
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7f) return true;
        // In UTF-8 the C1 range is c2 80 to c2 9f. The pair c2 a0, a no-break space, is past it
        // and does not count.
        if (c == 0xc2 && i + 1 < url.size()) {
            const auto next = static_cast<unsigned char>(url[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return true;
        }
    }
    return false;
}

bool is_openable(std::string_view url) {
    if (has_control_characters(url)) return false;
    auto rest = checked_rest(url);
    if (!rest) return false;
    // No spaces or control characters anywhere after the host either.
    return std::none_of(rest->begin(), rest->end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::optional<std::string> build(std::string_view base, std::string_view path, std::string_view query_key,
                                 std::string_view query_value) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    auto rest = checked_rest(base);
    if (!rest || !rest->empty()) return std::nullopt;
    std::string url =
        std::string(base) + std::string(path) + "?" + escape(query_key) + "=" + escape(query_value);
    // The path goes in unescaped, so a space or control character in it is caught only by this
    // check.
    if (!is_openable(url)) return std::nullopt;
    return url;
}

std::optional<std::string> store_web_page(std::string_view url, std::string_view store_base) {
    constexpr std::string_view kScheme = "market://";
    // The length is compared first because std::equal reads as many characters of url as kScheme
    // has. The scheme matches in any letter case; the prefixes further down must match exactly.
    if (url.size() < kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    std::string_view rest = url.substr(kScheme.size());
    struct Page {
        std::string_view prefix, path, key;
    };
    for (const Page& p :
         {Page{"details?id=", "/store/apps/details", "id"}, Page{"search?q=", "/store/search", "q"}}) {
        if (!rest.starts_with(p.prefix)) continue;
        std::string_view value = rest.substr(p.prefix.size());
        // Further parameters are dropped: "details?id=a.b&hl=en" keeps "a.b".
        value = value.substr(0, value.find('&'));
        // Has to come before build, whose escaping would turn a control character into a
        // harmless-looking %XX that is_openable accepts.
        if (value.empty() || has_control_characters(value)) return std::nullopt;
        return build(store_base, p.path, p.key, value);
    }
    return std::nullopt;
}

bool open(Engine& engine, std::string_view url) {
    if (!is_openable(url)) {
        log_error("Refused to open the address \"{}\": only http(s) addresses with a plain host are opened",
                  url);
        return false;
    }
    auto* app = engine.service<AppServices>();
    if (!app) {
        log_error("No application service to open \"{}\"", url);
        return false;
    }
    // True means that the address was handed to the service, not that a page has appeared.
    app->open_url(url);
    return true;
}

}  // namespace pc::web_address
