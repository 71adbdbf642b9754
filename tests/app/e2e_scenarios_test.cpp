// Runs every scenario under tests/e2e/ through the game as a player would meet it. A
// scenario's lines starting "#!" give the game's options ({source} is the source folder);
// the game must exit 0: every expectation held.
#include "support/process.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pc {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> scenarios() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(PELLACOURT_SOURCE_DIR "/tests/e2e"))
        if (e.path().extension() == ".txt") out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> options_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#!", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        for (std::string w; words >> w;) {
            if (auto at = w.find("{source}"); at != std::string::npos)
                w.replace(at, 8, PELLACOURT_SOURCE_DIR);
            args.push_back(w);
        }
    }
    return args;
}

struct Scenario : ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, EveryExpectationHolds) {
    test::TempDir dir;
    const fs::path file = fs::path(PELLACOURT_SOURCE_DIR "/tests/e2e") / (GetParam() + ".txt");
    std::vector<std::string> args{PELLACOURT_BINARY, "--headless", "--data-dir", (dir.path / "data").string(),
                                  "--script",        file.string()};
    for (auto& a : options_of(file)) args.push_back(a);
    auto r = test::run_program(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(E2e, Scenario, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace pc
