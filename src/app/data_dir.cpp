#include "app/data_dir.hpp"

#include "platform/files.hpp"

namespace pc {

std::filesystem::path resolve_data_dir(const std::string& override_dir) {
    if (!override_dir.empty()) return override_dir;
    if (std::string dir = default_data_dir(); !dir.empty()) return dir;
    return std::filesystem::current_path() / "pellacourt-data";
}

} // namespace pc
