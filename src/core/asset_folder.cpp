/*
 * Holds the one asset folder path that the game reads, and works out where that folder lies for a
 * given executable.
 */
#include "core/asset_folder.hpp"

namespace pc {
namespace {

std::filesystem::path& current() {
    // Set on the first call, so it is ready even for code that runs during static initialisation.
    static std::filesystem::path folder = PELLACOURT_ASSET_DIR;
    return folder;
}

}  // namespace

const std::filesystem::path& asset_folder() { return current(); }

void set_asset_folder(std::filesystem::path folder) { current() = std::move(folder); }

std::filesystem::path find_asset_folder(const std::filesystem::path& executable) {
    std::error_code ec;
    // For /opt/game/bin/app this gives /opt/game/share/pellacourt. With the error code passed
    // below, a path that can't be read counts as absent instead of throwing.
    auto installed = executable.parent_path().parent_path() / "share" / "pellacourt";
    if (std::filesystem::is_directory(installed / "content", ec)) return installed;
    return PELLACOURT_ASSET_DIR;
}

}  // namespace pc
