#pragma once

#include <filesystem>
#include <string>

namespace pc {

// The data folder, as an absolute path: the override if given, else the platform's default,
// else a folder in the working directory.
[[nodiscard]] std::filesystem::path resolve_data_dir(const std::string& override_dir);

// The preference store sits at the top of the data folder; the banner cache deletes old files
// in its own sub-folder, so the profile can never be one of them.
[[nodiscard]] inline std::filesystem::path prefs_file(const std::filesystem::path& data_dir) {
    return data_dir / "prefs.sqlite3";
}

}  // namespace pc
