#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pc::test {

// A scratch folder removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

struct RunResult {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs a program to its end with no shell in between.
[[nodiscard]] RunResult run_program(const std::vector<std::string>& args);

// Starts a program in the background; its output goes to /dev/null.
[[nodiscard]] int start_program(const std::vector<std::string>& args);

void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace pc::test
