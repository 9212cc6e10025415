// A stand-in for the game used to test the scenario runner itself: it follows the
// scenario protocol with the fake frame loop (no window), so run_scenario.sh can be
// checked on passing and failing runs. (".cc" keeps it out of the per-folder unit
// test programs, which are built from the ".cpp" files under tests/.)
#include "selftests/fake_frame_loop.h"

int main(int argc, char** argv) {
    if (!harnessScenariosRegistered()) return 1;
    return fake::runGame(argc, argv, 1 << 30).exitCode;
}
