// The atomic writer's temporary file: made by the writer itself, never opened
// through whatever a stale save or another player left at its name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/text_files.h"
#include "app_test_support.h"

// Plants four kinds of leftover at the temporary name, the target's path plus ".tmp", then saves
// through AtomicFileWriter and checks where the bytes landed. Each round plants, opens, writes and
// commits in that order; afterwards the target must hold the new text and the neighbouring victim
// file its old one.
TEST(AtomicFileWriter, NeverWritesThroughWhatWasLeftAtTheTemporaryName) {
    namespace fs = std::filesystem;
    ScratchFolder folder;
    const std::string target = folder.file("settings.ini");
    const std::string victim = folder.file("otro.txt");
    struct Case {
        const char* name;
        void (*plant)(const std::string& temp, const std::string& victim);
    };
    const Case cases[] = {
        {"a link to another file", [](const std::string& t, const std::string& v) { fs::create_symlink(v, t); }},
        {"a link to nowhere", [](const std::string& t, const std::string&) { fs::create_symlink("/nonexistent/x", t); }},
        {"a hard link to another file", [](const std::string& t, const std::string& v) { fs::create_hard_link(v, t); }},
        {"a stale half-written save", [](const std::string& t, const std::string&) { writeText(t, "viejo=1\nbasura"); }},
    };
    for (const Case& c : cases) {
        writeText(victim, "intacto\n");
        // Creating a link throws if its name exists, so the name is cleared first; remove accepts
        // a missing file.
        fs::remove(target + ".tmp");
        c.plant(target + ".tmp", victim);
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.open()) << c.name;
        std::fputs("nuevo=2\n", writer.stream());
        ASSERT_TRUE(writer.commit()) << c.name;
        EXPECT_EQ(readText(target), "nuevo=2\n") << c.name;
        EXPECT_EQ(readText(victim), "intacto\n") << c.name;
        // symlink_status examines the name itself; a plain exists would follow a dangling link and
        // report nothing there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp"))) << c.name;
        EXPECT_FALSE(fs::is_symlink(target)) << c.name;
    }
    EXPECT_FALSE(fs::exists("/nonexistent/x"));
}
