#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

class Engine;

// Addresses handed to the device's browser or store are built and checked here: only the
// http and https schemes, a plain host name, and the query value escaped.
namespace web_address {

// base is "scheme://host" (optionally with a port); path starts with "/".
[[nodiscard]] std::optional<std::string> build(std::string_view base, std::string_view path,
                                               std::string_view query_key, std::string_view query_value);
[[nodiscard]] bool is_openable(std::string_view url);
// A control character anywhere (C0, DEL, or C1 written as UTF-8): such an address could
// end a header line or a log line early, so nothing opens it.
[[nodiscard]] bool has_control_characters(std::string_view url);
// A desktop has no handler for the phone store's "market://details?id=X" and
// "market://search?q=X" links: they become the store's web pages under `store_base`
// ("https://host"). Nothing for any other address, or a query with control characters.
[[nodiscard]] std::optional<std::string> store_web_page(std::string_view url, std::string_view store_base);
// Opens the address through the application service; false, with a log line, when the
// address is refused or there is no application service.
bool open(Engine& engine, std::string_view url);

}  // namespace web_address
}  // namespace pc
