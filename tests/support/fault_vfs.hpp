#pragma once

#include <string>

namespace pc::test {

// An SQLite file-system layer over the default one that counts the writes to the files
// and, as a test asks, kills the process at one of them or makes them fail from one on.
struct FaultVfs {
    static constexpr const char* kName = "pellacourt-fault";

    // Registers the layer (once) and clears the plan.
    static void install();
    // Writes so far, since the last install().
    static int writes();
    // The process gets SIGKILL just before its write number `n` (from 1); 0: never.
    static void kill_at_write(int n);
    // Every write from number `n` on fails with `code` (an SQLite result code); 0: never.
    static void fail_from_write(int n, int code);
};

}  // namespace pc::test
