// The sound id table: its size, uniqueness and the ids with rules of their own.
#include "audio/Sfx.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(SfxNames, TableHas213UniqueNonEmptyNames) {
    std::set<std::string> names;
    for (int id = 0; id < kSfxCount; ++id) {
        const std::string name = sfxName(static_cast<Sfx>(id));
        EXPECT_FALSE(name.empty()) << "id " << id;
        // A name passes only if find_first_not_of finds no character outside lowercase letters and
        // underscore. An empty name would pass too, so the check above is needed.
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos) << name;
        names.insert(name);
    }
    // The set drops duplicates, so this one size pins both count and uniqueness: 213 ids with one
    // repeated name would give 212.
    EXPECT_EQ(names.size(), 213u);
}

TEST(SfxNames, IdsMatchTheirNames) {
    struct Case {
        Sfx id;
        int number;
        const char* name;
    };
    // Samples from 0 to 212 pin the numbering: an id inserted before explosion would move it from
    // 5 to 6 and fail here.
    const Case cases[] = {
        {Sfx::pistol_shot, 0, "pistol_shot"},   {Sfx::explosion, 5, "explosion"},
        {Sfx::agony_scream, 21, "agony_scream"}, {Sfx::menu_music, 48, "menu_music"},
        {Sfx::ui_click, 50, "ui_click"},         {Sfx::amb_rain, 53, "amb_rain"},
        {Sfx::step_grass, 59, "step_grass"},     {Sfx::music_combat, 101, "music_combat"},
        {Sfx::rocket_loop, 207, "rocket_loop"},  {Sfx::spray_shake, 212, "spray_shake"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.id), c.number);
        EXPECT_STREQ(sfxName(c.id), c.name);
    }
}

// Probes the two values just outside 0..212; the result must be an empty string, as a null pointer
// would fail EXPECT_STREQ.
TEST(SfxNames, OutOfRangeIdReadsAsEmpty) {
    EXPECT_STREQ(sfxName(static_cast<Sfx>(-1)), "");
    EXPECT_STREQ(sfxName(static_cast<Sfx>(213)), "");
}

TEST(SfxNames, OnlySevenIdsPlayInTheMenu) {
    const std::set<int> menu = {28, 49, 50, 51, 208, 209, 210};
    // Comparing for equality checks both directions: a listed id that is refused fails, and so
    // does an unlisted one that is accepted.
    for (int id = 0; id < kSfxCount; ++id)
        EXPECT_EQ(sfxPlaysInMenu(static_cast<Sfx>(id)), menu.count(id) == 1) << sfxName(static_cast<Sfx>(id));
}

TEST(SfxNames, MusicChannelsAndStreamedOnlyIds) {
    for (int id = 0; id < kSfxCount; ++id) {
        const Sfx s = static_cast<Sfx>(id);
        EXPECT_EQ(sfxIsMusic(s), id == 48 || id == 100 || id == 101) << id;
        // Id 21 is agony_scream, so the music ids 48, 100 and 101 must return false here.
        EXPECT_EQ(sfxIsStreamedOnly(s), id == 21) << id;
    }
}
