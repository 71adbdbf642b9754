// Runs every scenario under tests/e2e/ (and the career's missions under tests/e2e/missions/)
// through the game as a player would meet it. A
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

const fs::path kScenarios = PELLACOURT_SOURCE_DIR "/tests/e2e";

// The scenarios of a folder, by their path below tests/e2e/ without the extension.
std::vector<std::string> scenarios(const std::string& folder = "") {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kScenarios / folder))
        if (e.path().extension() == ".txt")
            out.push_back((fs::path(folder) / e.path().stem()).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string test_name(const std::string& scenario) { return fs::path(scenario).filename().string(); }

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
    const fs::path file = kScenarios / (GetParam() + ".txt");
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
                         [](const auto& info) { return test_name(info.param); });
INSTANTIATE_TEST_SUITE_P(Missions, Scenario, ::testing::ValuesIn(scenarios("missions")),
                         [](const auto& info) { return test_name(info.param); });

}  // namespace
}  // namespace pc
