#include "app/application.hpp"

#ifdef __SANITIZE_ADDRESS__
#include "backends/gl/gl_driver_leaks.hpp"

// A sanitizer build of the game reports the leaks of its own code, not the GL driver's.
extern "C" const char* __lsan_default_suppressions() { return pc::kGlDriverLeaks; }
#endif

int main(int argc, char** argv) { return pc::run_application(argc, argv); }
