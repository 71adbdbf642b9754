#pragma once

#include "platform/app_services.hpp"

#include <string>
#include <vector>

namespace pc {

// Without a desktop there is no browser to hand an address to: the request is logged.
class HeadlessAppServices final : public AppServices {
public:
    void open_url(std::string_view url) override;
};

}  // namespace pc
