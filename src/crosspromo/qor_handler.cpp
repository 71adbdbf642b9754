/*
 * Keeps one banner view in step with the manager's list and opens the banner's address on a press.
 * Each update retries the load until the list is ready, then compares the list's stamp with the
 * view's own, so a rebuilt list is picked up one update later. A press passes the same readiness
 * check, and its address must pass the scheme test before it reaches the application service.
 */
#include "crosspromo/qor_handler.hpp"

#include "crosspromo/qor_manager.hpp"
#include "platform/app_services.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace pc {

bool IsOpenableAdURL(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme == "http" || scheme == "https") return url.substr(colon).starts_with("://");
    return scheme == QOR_Handler::kStoreScheme;
}

void QOR_Handler::awake() {
    TextureQor = get_component<RawImage>();
    if (!textureSet && TextureQor) TextureQor->color = Color{1, 1, 1, 0};
}

void QOR_Handler::start() {
    if (!textureSet) LoadTexture();
}

void QOR_Handler::update() {
    if (!textureSet) LoadTexture();
    // The null test must come first, as ListLastUpdated dereferences the manager unchecked. A list
    // stamped 12.0 against a view stamped 4.0 clears the flag here, and the next update loads.
    if (QOR_Manager::Instance && ListLastUpdated() >= LastUpdated) {
        LastUpdated = static_cast<float>(engine().time().time());
        textureSet = false;
    }
}

bool QOR_Handler::ListReady() const {
    QOR_Manager* m = QOR_Manager::Instance.get();
    return m && (backscreen_ad ? m->Backscreen_QORReady() : m->Main_QORReady());
}

float QOR_Handler::ListLastUpdated() const {
    QOR_Manager* m = QOR_Manager::Instance.get();
    return backscreen_ad ? m->BackscreenLastUpdated() : m->MainLastUpdated();
}

void QOR_Handler::LoadTexture() {
    if (!ListReady()) return;
    TexturePtr image = QOR_Manager::Instance->GetAdTexture(bannerID, backscreen_ad);
    // An empty entry hides the view (drawn, it would be a blank box taking clicks) until the
    // list changes again.
    const bool shown = image && image->valid();
    if (TextureQor) {
        TextureQor->texture = shown ? image : nullptr;
        TextureQor->color = shown ? Color::white() : Color{1, 1, 1, 0};
    }
    // Set even when there was no image, so an empty entry is not asked for again on each frame.
    textureSet = true;
}

void QOR_Handler::FncBtnPress() {
    log_info("{}: I am clicked.", game_object().name());
    if (!ListReady()) return;
    const std::string url = QOR_Manager::Instance->GetAdURL(bannerID, backscreen_ad);
    if (url.empty()) return;
    if (!IsOpenableAdURL(url)) {
        log_warning("{}: not opening \"{}\": only http, https and {} addresses are opened",
                    game_object().name(), url, kStoreScheme);
        return;
    }
    if (auto* app = engine().service<AppServices>())
        app->open_url(url);
    else
        log_error("{}: no application service to open {}", game_object().name(), url);
}

}  // namespace pc
