/*
 * Checks how script text is split into numbered lines of words, and how numbers are turned into
 * text.
 */
#include "app/scenario_script.hpp"
#include "app/scenario_runner.hpp"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(ScenarioScript, SplitsWordsGroupsQuotesAndDropsComments) {
    // Blank and comment lines count towards the numbering, so the first command is number 3. The
    // carriage return after "frames 3" must not end up in the word.
    auto s = parse_script(
        "# a comment\n\nexpect text CashText \"1 000\"  # trailing\n  frames   3\r\nprint \"#not\"");
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[0].words, (std::vector<std::string>{"expect", "text", "CashText", "1 000"}));
    EXPECT_EQ(s.lines[1].words, (std::vector<std::string>{"frames", "3"}));
    EXPECT_EQ(s.lines[2].words, (std::vector<std::string>{"print", "#not"}));
    EXPECT_EQ(parse_script("print \"\"").lines[0].words, (std::vector<std::string>{"print", ""}));
}

TEST(ScenarioScript, UnterminatedQuoteIsAnErrorWithItsLine) {
    auto s = parse_script("frames 1\nexpect text A \"open");
    EXPECT_EQ(s.error, "line 2: unterminated quote");
}

TEST(ScenarioScript, NumbersPrintAsPlainDecimals) {
    struct Case {
        double v;
        const char* want;
    };
    // The last value is 0.3 stored as a float and widened to double, whose extra digits must not
    // show. 1e-7 must come out as 0, not in exponent form.
    for (Case c : {Case{0, "0"}, Case{1, "1"}, Case{0.3, "0.3"}, Case{-6.0206, "-6.0206"}, Case{1e-7, "0"},
                   Case{120000, "120000"}, Case{0.30000001192092896, "0.3"}})
        EXPECT_EQ(ScenarioRunner::format_number(c.v), c.want) << c.v;
}

}  // namespace
}  // namespace pc
