#pragma once

namespace pc {

// Parses the command line, wires the engine to its back-ends and runs the game.
int run_application(int argc, char** argv);

}  // namespace pc
