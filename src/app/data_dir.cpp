#include "app/data_dir.hpp"

#include <cstdlib>

namespace pc {

std::filesystem::path resolve_data_dir(const std::string& override_dir) {
    if (!override_dir.empty()) return override_dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "pellacourt";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/pellacourt";
    return std::filesystem::current_path() / "pellacourt-data";
}

} // namespace pc
