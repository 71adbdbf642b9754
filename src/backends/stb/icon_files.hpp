#pragma once

#include "platform/icon_pictures.hpp"

#include <filesystem>
#include <map>
#include <string>

namespace pc {

// Icons read from the PNG files the build renders beside the other assets ("cash.png").
class IconFiles final : public IconPictures {
public:
    explicit IconFiles(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
    void set_folder(std::filesystem::path folder) {
        folder_ = std::move(folder);
        loaded_.clear();
    }
    [[nodiscard]] TexturePtr picture(std::string_view name) override;

private:
    std::filesystem::path folder_;
    std::map<std::string, TexturePtr, std::less<>> loaded_;  // misses too, as null
};

}  // namespace pc
