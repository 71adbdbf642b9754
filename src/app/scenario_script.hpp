#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

struct ScriptLine {
    int number = 0;
    std::vector<std::string> words;
};

struct ParsedScript {
    std::vector<ScriptLine> lines;
    std::string error;  // "line N: ..." when the text could not be split
};

// One command a line; '#' outside quotes starts a comment; words split at spaces, double
// quotes group.
[[nodiscard]] ParsedScript parse_script(std::string_view text);

}  // namespace pc
