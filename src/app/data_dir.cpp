#include "app/data_dir.hpp"

#include "platform/files.hpp"

namespace pc {

std::filesystem::path resolve_data_dir(const std::string& override_dir) {
    std::filesystem::path dir = override_dir;
    if (dir.empty()) dir = default_data_dir();
    if (dir.empty()) dir = "pellacourt-data";
    // Absolute, so that addresses built from it ("file:///" + path) name the right file.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    return (ec ? dir : absolute).lexically_normal();
}

}  // namespace pc
