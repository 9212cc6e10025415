// The application shell: start-up, main loop and shut-down of one run.
#pragma once

// Runs the whole program and returns the process exit code.
int runApp(int argc, char** argv);
