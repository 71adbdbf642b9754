#include "app/application.hpp"

namespace pc {

int run_application(int, char**) { return 0; }

} // namespace pc
