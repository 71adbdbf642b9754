/*
 * Hands addresses to the system through SDL, after turning store links into web pages where that
 * conversion applies; other addresses go through unchanged.
 */
#include "backends/sdl/sdl_app_services.hpp"

#include "platform/log.hpp"
#include "platform/web_address.hpp"

#include <SDL.h>

#include <string>

namespace pc {

void SdlAppServices::open_url(std::string_view url) {
    std::string address(web_address::store_web_page(url, store_base_).value_or(std::string(url)));
    log_info("open address: {}", address);
    if (SDL_OpenURL(address.c_str()) != 0) log_error("cannot open {}: {}", address, SDL_GetError());
}

}  // namespace pc
