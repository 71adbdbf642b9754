#include "app/application.hpp"

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __SANITIZE_ADDRESS__
#include "backends/gl/gl_driver_leaks.hpp"

// A sanitizer build of the game reports the leaks of its own code, not the GL driver's.
extern "C" const char* __lsan_default_suppressions() { return pc::kGlDriverLeaks; }
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // glibc raises its mmap threshold to the size of each large block freed; from then on blocks
    // up to that size come from the heap and stay resident after they are freed. One buffer
    // freed at start-up kept the GL driver's large passing blocks resident for the whole run
    // (a few MiB of peak memory). A fixed threshold returns them when freed; the higher trim
    // threshold keeps the heap's top from being given back and taken again every frame.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    }
#endif
    return pc::run_application(argc, argv);
}
