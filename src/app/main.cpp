// Program entry: hands control to the application shell.
#include "app/app.h"

int main(int argc, char** argv) { return runApp(argc, argv); }
