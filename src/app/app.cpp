// The application shell: start-up, main loop and shut-down of one run.
#include "app/app.h"

#include <cstdio>

int runApp(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::puts("Tessaranth");
    return 0;
}
