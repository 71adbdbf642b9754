// Runs every scenario under tests/e2e/ through the game as a player would meet it. A
// scenario's lines starting "#!" give the game's options ({source} is the source folder).
// The game must exit 0 (every expectation held) unless a "#? exit N" line names another
// code; each "#? stderr TEXT" line names text its error output must hold.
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

struct Outcome {
    int exit_code = 0;
    std::vector<std::string> in_stderr;
};

Outcome outcome_of(const fs::path& file) {
    std::ifstream in(file);
    Outcome o;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#? exit ", 0) == 0) o.exit_code = std::stoi(line.substr(8));
        if (line.rfind("#? stderr ", 0) == 0) o.in_stderr.push_back(line.substr(10));
    }
    return o;
}

struct Scenario : ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, EveryExpectationHolds) {
    test::TempDir dir;
    const fs::path file = fs::path(PELLACOURT_SOURCE_DIR "/tests/e2e") / (GetParam() + ".txt");
    std::vector<std::string> args{PELLACOURT_BINARY, "--headless", "--data-dir", (dir.path / "data").string(),
                                  "--script",        file.string()};
    for (auto& a : options_of(file)) args.push_back(a);
    auto r = test::run_program(args);
    const Outcome wanted = outcome_of(file);
    EXPECT_EQ(r.exit_code, wanted.exit_code) << r.err;
    for (const auto& text : wanted.in_stderr)
        EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(E2e, Scenario, ::testing::ValuesIn(scenarios()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace pc
