/*
 * Turns each request to open an address into one log line.
 */
#include "backends/headless/headless_app_services.hpp"

#include "platform/log.hpp"

namespace pc {

void HeadlessAppServices::open_url(std::string_view url) { log_info("open address: {}", url); }

}  // namespace pc
