#pragma once

#include <filesystem>

namespace pc {

// The folder of the game's shipped files (content/, crosspromo/, fonts/, models/). A build
// reads the source tree's assets/; an installed game reads <prefix>/share/pellacourt beside
// its bin/; --assets points elsewhere.
[[nodiscard]] const std::filesystem::path& asset_folder();
void set_asset_folder(std::filesystem::path folder);

// Where the files are for an executable at `executable`: the installed folder when it exists,
// else the folder the build was made from.
[[nodiscard]] std::filesystem::path find_asset_folder(const std::filesystem::path& executable);

}  // namespace pc
