#pragma once

#include "platform/app_services.hpp"

#include <string>

namespace pc {

// On a desktop an address goes to the system's browser. The phone store's own links, which
// no desktop handles, open the store's web pages under `store_base` instead.
class SdlAppServices final : public AppServices {
public:
    explicit SdlAppServices(std::string store_base = "https://play.google.com")
        : store_base_(std::move(store_base)) {}
    void open_url(std::string_view url) override;

private:
    std::string store_base_;
};

}  // namespace pc
