#include "app/application.hpp"

int main(int argc, char** argv) { return pc::run_application(argc, argv); }
