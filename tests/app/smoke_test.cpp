/*
 * Passes once the test program links and runs, checking nothing more.
 */
#include <gtest/gtest.h>

TEST(Build, LibraryLinks) { SUCCEED(); }
