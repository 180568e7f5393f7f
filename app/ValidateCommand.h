#pragma once
// `crownland validate [LEVEL_FILE ...]`: checks level data without running the game.
#include <string>
#include <vector>

class ValidateCommand {
public:
    // Exit code: 0 when all is well, 2 with one "file:line:column: problem" line per problem
    // on stderr.
    static int run(const std::vector<std::string>& args);
};
