#pragma once

#include "platform/app_services.hpp"

namespace pc {

// On a desktop an address goes to the system's browser or store handler.
class SdlAppServices final : public AppServices {
public:
    void open_url(std::string_view url) override;
};

} // namespace pc
