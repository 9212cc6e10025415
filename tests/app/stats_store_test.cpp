// Named counters and the counter file.
#include <gtest/gtest.h>

#include <string>

#include "app/stats_store.h"
#include "app_test_support.h"

// Names are ordered by byte value, so the capital Z of Zeta comes before every lower-case name. A
// fixed six-digit format would turn 1234567 into 1.23457e+06, which the exact text comparison
// would catch.
TEST(StatsStore, CountersWrittenInNameOrderExactly) {
    ScratchFolder folder;
    StatsStore store;
    // Adding to a counter that does not exist starts from 0, so the two calls give 3.5.
    store.add("bajas", 3);
    store.add("bajas", 0.5);
    store.set("cabezas_arrancadas", 1234567);
    store.set("Zeta", 0.5);
    store.set("desafio_tirador", 1e-7);
    store.set("negativo", -2.25);
    EXPECT_TRUE(store.dirty());
    ASSERT_TRUE(store.save(folder.file("stats.ini")));
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(readText(folder.file("stats.ini")),
              "Zeta=0.5\nbajas=3.5\ncabezas_arrancadas=1234567\ndesafio_tirador=1e-07\nnegativo=-2.25\n");

    StatsStore loaded;
    ASSERT_TRUE(loaded.load(folder.file("stats.ini")));
    EXPECT_DOUBLE_EQ(loaded.get("bajas"), 3.5);
    EXPECT_DOUBLE_EQ(loaded.get("Zeta"), 0.5);
    EXPECT_EQ(loaded.get("cabezas_arrancadas"), 1234567.0);
    EXPECT_DOUBLE_EQ(loaded.get("desafio_tirador"), 1e-7);
    EXPECT_DOUBLE_EQ(loaded.get("negativo"), -2.25);
    EXPECT_EQ(loaded.counters().size(), 5u);
    EXPECT_FALSE(loaded.dirty());
}

TEST(StatsStore, EverySaveKeepsTheExactValueAndOldFilesStillRead) {
    ScratchFolder folder;
    const std::string path = folder.file("stats.ini");
    // A counter past a million goes on growing across saves, and a fraction is
    // not rounded to six digits.
    StatsStore store;
    // The three additions cross from six digits to seven. With six-digit output 1000001 would be
    // saved as 1e+06, and each reload would throw the last addition away.
    store.set("bajas", 999999);
    store.set("tiempo", 19.9999999);
    store.set("enorme", 9007199254740991.0);
    // This sum is not the double nearest to 0.3 and needs 17 significant digits to come back
    // unchanged.
    store.set("pequeno", 0.1 + 0.2);
    for (int save = 0; save < 3; ++save) {
        store.add("bajas", 1);
        ASSERT_TRUE(store.save(path));
        StatsStore loaded;
        ASSERT_TRUE(loaded.load(path));
        // Going on from the loaded copy lets a rounding error of one save carry into the next. The
        // checks below use exact equality because EXPECT_DOUBLE_EQ would let a difference in the
        // last bits pass.
        store = loaded;
    }
    EXPECT_EQ(store.get("bajas"), 1000002.0);
    EXPECT_EQ(store.get("tiempo"), 19.9999999);
    EXPECT_EQ(store.get("enorme"), 9007199254740991.0);
    EXPECT_EQ(store.get("pequeno"), 0.1 + 0.2);

    // A file written with six significant digits reads as it did.
    writeText(path, "bajas=1.23457e+06\ntiempo=20\nprecision=1e-07\n");
    StatsStore old;
    ASSERT_TRUE(old.load(path));
    // Digits lost when the old file was written stay lost: the value is 1234570, whatever the
    // counter once was.
    EXPECT_EQ(old.get("bajas"), 1234570.0);
    EXPECT_EQ(old.get("tiempo"), 20.0);
    EXPECT_EQ(old.get("precision"), 1e-7);
}

// The file's value replaces the one in memory, neither added to it nor compared with it: 5 becomes
// 2.
TEST(StatsStore, LoadOverwritesCountersInTheFileAndKeepsTheOthers) {
    ScratchFolder folder;
    writeText(folder.file("stats.ini"), "bajas=2\n");
    StatsStore store;
    store.set("bajas", 5);
    store.set("solo_en_memoria", 9);
    ASSERT_TRUE(store.load(folder.file("stats.ini")));
    EXPECT_DOUBLE_EQ(store.get("bajas"), 2);
    EXPECT_DOUBLE_EQ(store.get("solo_en_memoria"), 9);
    EXPECT_FALSE(store.dirty());
    // Reading an absent counter gives 0 without creating it, which is why has is asked after get.
    EXPECT_DOUBLE_EQ(store.get("ausente"), 0);
    EXPECT_FALSE(store.has("ausente"));
}

TEST(StatsStore, MissingFileLeavesTheStoreAsItWas) {
    ScratchFolder folder;
    StatsStore store;
    store.add("bajas", 1);
    EXPECT_FALSE(store.load(folder.file("nada.ini")));
    // The failed load must leave the changed flag set, or the addition still waiting to be saved
    // could be forgotten.
    EXPECT_TRUE(store.dirty());
    EXPECT_DOUBLE_EQ(store.get("bajas"), 1);
}

// One bad line does not fail the load. Lines without an equals sign, with a value that is no
// finite number, with an empty name or with a 96-character name are dropped, while a carriage
// return and a last line without a newline are accepted.
TEST(StatsStore, DamagedLinesAreSkippedSoTheNextSaveKeepsEveryCounter) {
    ScratchFolder folder;
    const std::string path = folder.file("stats.ini");
    writeText(path,
              "bajas=10\n"
              "una linea rota\n"
              "headshots=4\n"
              "quemados=muchos\n"
              "volados=nan\n"
              "=7\n" +
                  std::string(96, 'n') + "=1\n"
                  "   oleada_max = 6\n"
                  "arrestos=11\r\n"
                  "rehenes=6");
    StatsStore store;
    ASSERT_TRUE(store.load(path));
    EXPECT_DOUBLE_EQ(store.get("bajas"), 10);
    EXPECT_DOUBLE_EQ(store.get("headshots"), 4);
    // Spaces before a name are dropped, but the one before the equals sign belongs to the name, so
    // the lookup needs it too.
    EXPECT_DOUBLE_EQ(store.get("oleada_max "), 6);
    EXPECT_DOUBLE_EQ(store.get("arrestos"), 11);
    EXPECT_DOUBLE_EQ(store.get("rehenes"), 6);
    EXPECT_FALSE(store.has("quemados"));
    EXPECT_FALSE(store.has("volados"));
    EXPECT_EQ(store.counters().size(), 5u);

    store.add("bajas", 1);
    ASSERT_TRUE(store.save(path));
    StatsStore again;
    ASSERT_TRUE(again.load(path));
    // Comparing the whole maps also proves that the name ending in a space survives being written
    // and read.
    EXPECT_EQ(again.counters(), store.counters());
}

TEST(StatsStore, NamesThatWouldBreakTheFileAreMadeWritable) {
    struct Case {
        std::string name;
        std::string stored;
    };
    // Cleaning keeps at most 95 bytes, and a name left empty becomes an underscore. The NUL row
    // gives its length of 5, as the string would otherwise end after "nul".
    const Case cases[] = {
        {"a=b", "a_b"},
        {"linea\nnueva", "linea_nueva"},
        {"retorno\r", "retorno_"},
        {std::string("nul\0x", 5), "nul_x"},
        {"  espacio", "espacio"},
        {"", "_"},
        {"\n", "_"},
        {std::string(120, 'k'), std::string(95, 'k')},
        {"desafio_ñandú", "desafio_ñandú"},
        {"con espacio final ", "con espacio final "},
    };
    ScratchFolder folder;
    StatsStore store;
    for (const Case& c : cases) {
        // set and get clean the name alike, so a caller can go on using the raw one. The empty
        // name and the lone newline share one counter, harmless here because every row stores 3.
        store.set(c.name, 3);
        EXPECT_TRUE(store.has(c.stored)) << c.stored;
        EXPECT_DOUBLE_EQ(store.get(c.name), 3) << c.stored;
        EXPECT_TRUE(StatsStore::isWritableName(c.stored)) << c.stored;
    }
    // A long UTF-8 name is cut between characters.
    std::string accents;
    // Each letter takes two bytes, so byte 95 would fall inside the 48th; the cut goes back to 47
    // letters, 94 bytes.
    for (int i = 0; i < 60; ++i) accents += "é";
    EXPECT_EQ(StatsStore::writableName(accents).size(), 94u);

    ASSERT_TRUE(store.save(folder.file("stats.ini")));
    StatsStore loaded;
    ASSERT_TRUE(loaded.load(folder.file("stats.ini")));
    EXPECT_EQ(loaded.counters(), store.counters());
}

TEST(StatsStore, FailedSaveKeepsTheOldFileAndTheChangedFlag) {
    ScratchFolder folder;
    const std::string path = folder.file("stats.ini");
    StatsStore store;
    store.set("bajas", 1);
    ASSERT_TRUE(store.save(path));
    store.set("bajas", 2);
    // A directory standing at the temporary name makes the save fail before the real file is
    // replaced. The value 2 then exists only in memory, and the flag that stays set marks it as
    // unsaved.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_FALSE(store.save(path));
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(readText(path), "bajas=1\n");
}

// A missing counter is not treated as 0: keeping a maximum of -2 creates it at -2, and creation
// marks the store changed even when the value is 0.
TEST(StatsStore, KeepMaxRaisesOnlyAndCreatesMissingCounters) {
    struct Case {
        const char* name;
        bool exists;
        double stored, value;
        double after;
        bool dirty;
    };
    const Case cases[] = {
        {"equal value leaves the store clean", true, 3.0, 3.0, 3.0, false},
        {"smaller value leaves the store clean", true, 3.0, 2.0, 3.0, false},
        {"larger value raises", true, 3.0, 4.0, 4.0, true},
        {"missing counter is created at 0", false, 0.0, 0.0, 0.0, true},
        {"missing counter is created negative", false, 0.0, -2.0, -2.0, true},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        StatsStore store;
        if (c.exists) {
            store.set("estilo_rango_max", c.stored);
            // Saving clears the flag that set raised, so what dirty reports afterwards comes from
            // keepMax alone.
            ASSERT_TRUE(store.save(folder.file("stats.ini")));
        }
        store.keepMax("estilo_rango_max", c.value);
        EXPECT_TRUE(store.has("estilo_rango_max")) << c.name;
        EXPECT_EQ(store.get("estilo_rango_max"), c.after) << c.name;
        EXPECT_EQ(store.dirty(), c.dirty) << c.name;
    }
}
