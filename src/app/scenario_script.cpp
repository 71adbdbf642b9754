/*
 * Splits script text into numbered lines of words, one character at a time. Only the line count
 * carries over from one line to the next, so a quote must close on its own line.
 */
#include "app/scenario_script.hpp"

#include <fmt/format.h>

namespace pc {

ParsedScript parse_script(std::string_view text) {
    ParsedScript out;
    int number = 0;
    while (!text.empty() || number == 0) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++number;
        ScriptLine parsed{number, {}};
        std::string word;
        bool in_word = false, quoted = false;
        for (char c : line) {
            if (quoted) {
                if (c == '"')
                    quoted = false;
                else
                    word += c;
            } else if (c == '"') {
                // Setting in_word here lets a pair of empty quotes give an empty word.
                quoted = in_word = true;
            } else if (c == '#') {
                // Cuts inside a word too: ab#c leaves ab.
                break;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (in_word) parsed.words.push_back(std::move(word));
                word.clear();
                in_word = false;
            } else {
                word += c;
                in_word = true;
            }
        }
        if (quoted) {
            out.error = fmt::format("line {}: unterminated quote", number);
            return out;
        }
        if (in_word) parsed.words.push_back(std::move(word));
        // Blank and comment-only lines are dropped but were counted, so numbers still match the
        // text.
        if (!parsed.words.empty()) out.lines.push_back(std::move(parsed));
        if (text.empty()) break;
    }
    return out;
}

}  // namespace pc
