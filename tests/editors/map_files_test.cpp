// Map files: the reader's rules on header and element lines, what a hostile
// file gets (dropped lines, clamped values, a refused file), the writer's round
// trip and atomic save, file names from map names, and the listing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editors/maps/MapDoc.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Hands a test string paths inside one ScratchFolder. Asking for a path makes no folders:
// file("no/such/folder.txt") names a place where a save must still fail.
class TempDir {
public:
    std::string file(const std::string& name) const { return scratch_.file(name); }
    std::string str() const { return scratch_.path(); }

private:
    ScratchFolder scratch_;
};

// Binary mode keeps line breaks byte for byte, which the exact text comparisons rely on. The
// stream closes on return, so a load can follow at once.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each call overwrites the same map.txt, so a loop over cases can share one folder. The check is
// an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value; after
// a failed load the caller's own checks still run.
MapDoc loaded(const TempDir& dir, const std::string& text) {
    const std::string path = dir.file("map.txt");
    writeText(path, text);
    MapDoc doc;
    EXPECT_TRUE(doc.load(path));
    return doc;
}

}  // namespace

// No key but the name is given, so 80 m, grass and 15.5 are what a MapDoc holds when the file is
// silent. The path comes from load itself, not from the text.
TEST(MapFile, NameOnlyFileLoadsTheDefaultsUnderThatName) {
    TempDir dir;
    const MapDoc doc = loaded(dir, "name = Pueblo\n");
    EXPECT_EQ(doc.name, "Pueblo");
    EXPECT_EQ(doc.path, dir.file("map.txt"));
    EXPECT_FLOAT_EQ(doc.size, 80.0f);
    EXPECT_EQ(doc.ground, MatGrass);
    EXPECT_FLOAT_EQ(doc.hour, 15.5f);
    EXPECT_TRUE(doc.elements.empty());
    EXPECT_TRUE(doc.description.empty());
}

TEST(MapFile, HeaderValuesAreClampedAndNonNumbersReadAsZero) {
    struct Case {
        const char* line;
        float size, hour;
        uint8_t ground;
    };
    // A value that is not a finite number becomes 0 first and is clamped after that. So "size =
    // nan" ends at the lower bound of 40, while "hour = inf" gives 0 and not 23.99. A ground word
    // that is not known leaves grass in place.
    const Case cases[] = {
        {"size = 10", 40.0f, 15.5f, MatGrass},   {"size = 1000", 320.0f, 15.5f, MatGrass},
        {"hour = 25", 80.0f, 23.99f, MatGrass},  {"hour = -3", 80.0f, 0.0f, MatGrass},
        {"size = nan", 40.0f, 15.5f, MatGrass},  {"hour = inf", 80.0f, 0.0f, MatGrass},
        {"size = casa", 40.0f, 15.5f, MatGrass}, {"ground = brick", 80.0f, 15.5f, MatBrick},
        {"ground = sand", 80.0f, 15.5f, MatSand}, {"ground = lava", 80.0f, 15.5f, MatGrass},
        {"ground=concrete", 80.0f, 15.5f, MatConcrete},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A fresh document for each line: the two fields the line does not name must still show
        // their defaults, so every row checks all three.
        const MapDoc doc = loaded(dir, std::string(c.line) + "\n");
        EXPECT_FLOAT_EQ(doc.size, c.size) << c.line;
        EXPECT_FLOAT_EQ(doc.hour, c.hour) << c.line;
        EXPECT_EQ(doc.ground, c.ground) << c.line;
    }
}

TEST(MapFile, CommentsEqualsFormsAndRepeatedKeys) {
    TempDir dir;
    const MapDoc doc = loaded(dir,
                              "   # name = Comentario\n"
                              "name=Primero\n"
                              "name = a = b \n"
                              "workshop = 12 34\n"
                              "workshop = x 56\n"
                              "color = rojo\n");
    // The last of the repeated names wins. The line is split at its first '=' only, and the blanks
    // around the value are trimmed, which leaves "a = b".
    EXPECT_EQ(doc.name, "a = b");
    // The two workshop numbers are taken one by one: "x 56" has no readable item, so 12 stays from
    // the line before, while the owner changes from 34 to 56. The unknown key "color" does no harm
    // to the rest.
    EXPECT_EQ(doc.workshopItem, 12u);
    EXPECT_EQ(doc.workshopOwner, 56u);
}

TEST(MapFile, ElementLinesKeepOrDropByTheirFields) {
    struct Case {
        const char* line;
        bool kept;
        int32_t kind, material, key;
        float yaw;
    };
    // A number must fill its whole field and fit a float: "2.75x" fails, and so does 1e39, as a
    // float ends near 3.4e38. A missing material word drops a wall, but an unknown one falls back
    // by kind: brick for a wall, concrete for a slab. Roads have no material field and get
    // asphalt. The yaw may be left out and is then 0, yet a bad yaw drops the line. An unknown
    // spawn word turns into Player.
    const Case cases[] = {
        {"wall 1 0 2 5 2 2.75 0.25", false, 0, 0, 0, 0},  // no material word
        {"wall 1 0 2 5 2 2.75 0.25 lava", true, MapElementKind::Wall, MatBrick, 0, 0},
        {"wall 1 0 2 5 2 2.75 0.25 wood", true, MapElementKind::Wall, MatWood, 0, 0},
        {"wall 1 0 2 5 2 nan 0.25 brick", false, 0, 0, 0, 0},
        {"wall 1 0 2 5 2 1e39 0.25 brick", false, 0, 0, 0, 0},
        {"wall 1 0 2 5 2 2.75x 0.25 brick", false, 0, 0, 0, 0},
        {"slab 0 0 4 4 3 0.25 dirt", true, MapElementKind::Slab, MatDirt, 0, 0},
        {"slab 0 0 4 4 3 0.25 nada", true, MapElementKind::Slab, MatConcrete, 0, 0},
        {"road 0 0 10 0 4", true, MapElementKind::Road, MatAsphalt, 0, 0},
        {"road 0 0 10 0", false, 0, 0, 0, 0},
        {"hole 0 0 0 1 2 1", true, MapElementKind::Hole, 0, 0, 0},
        {"stairs 0 0 0 3 0 3 1 stone", true, MapElementKind::Stairs, MatStone, 0, 0},
        {"prop palm 1 0 2", true, MapElementKind::Prop, 0, PropKind::Palm, 0},
        {"prop lamp 1 0 2 1.5", true, MapElementKind::Prop, 0, PropKind::Lamp, 1.5f},
        {"prop lamp 1 0 2 nan", false, 0, 0, 0, 0},
        {"spawn soldier 1 0 2 0.5", true, MapElementKind::Spawn, 0, SpawnKey::Soldier, 0.5f},
        {"spawn dragon 1 0 2", true, MapElementKind::Spawn, 0, SpawnKey::Player, 0},
        {"tower 1 2 3", false, 0, 0, 0, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const MapDoc doc = loaded(dir, std::string(c.line) + "\n");
        // An ASSERT, because elements[0] is read below and must exist. The zeros in the dropped
        // rows are only fillers and are not compared.
        ASSERT_EQ(doc.elements.size(), c.kept ? 1u : 0u) << c.line;
        if (!c.kept) continue;
        const MapElement& e = doc.elements[0];
        EXPECT_EQ(e.kind, c.kind) << c.line;
        EXPECT_EQ(e.material, c.material) << c.line;
        EXPECT_EQ(e.key, c.key) << c.line;
        EXPECT_FLOAT_EQ(e.yaw, c.yaw) << c.line;
    }
}

TEST(MapFile, FieldsLandWhereTheWriterPutThem) {
    TempDir dir;
    // A slab line gives x and z of both corners, then one y, then the thickness: 1 2 and 3 4 with
    // y = 6 become (1, 6, 2) and (3, 6, 4), and 0.5 lands in height, not in thickness. Holes and
    // props list x y z in plain order.
    const MapDoc doc = loaded(dir,
                              "slab 1 2 3 4 6 0.5 tile\n"
                              "hole 1 2 3 4 5 6\n"
                              "prop palm 7 8 9\n");
    ASSERT_EQ(doc.elements.size(), 3u);
    const MapElement& slab = doc.elements[0];
    EXPECT_EQ(slab.a, glm::vec3(1, 6, 2));
    EXPECT_EQ(slab.b, glm::vec3(3, 6, 4));
    EXPECT_FLOAT_EQ(slab.height, 0.5f);
    EXPECT_EQ(doc.elements[1].a, glm::vec3(1, 2, 3));
    EXPECT_EQ(doc.elements[1].b, glm::vec3(4, 5, 6));
    EXPECT_EQ(doc.elements[2].a, glm::vec3(7, 8, 9));
}

TEST(MapFile, TheElementAfterTheLimitIsIgnored) {
    TempDir dir;
    std::string text = "name = Lleno\n";
    // Crates fill the list exactly to the limit. The extra line is a barrel so that the last key
    // shows whether it was ignored or took the place of an earlier element.
    for (size_t i = 0; i < kMaxMapElements; ++i) text += "prop crate 1 0 1\n";
    text += "prop barrel 2 0 2\n";
    const MapDoc doc = loaded(dir, text);
    ASSERT_EQ(doc.elements.size(), kMaxMapElements);
    EXPECT_EQ(doc.elements.back().key, PropKind::Crate);
}

TEST(MapFile, ALongLineIsSkippedWholeAndTheNextLineStillCounts) {
    TempDir dir;
    // The tail past the limit would read as a wall if it were taken as a line.
    const std::string longLine = "desc = " + std::string(kMaxMapLineBytes, 'x') + " wall 0 0 0 5 0 3 1 brick";
    // The empty description shows that the line is dropped, not cut at the limit, and the name
    // shows that reading resumes right after its line break.
    const MapDoc doc = loaded(dir, longLine + "\nname = Sigue\n");
    EXPECT_TRUE(doc.elements.empty());
    EXPECT_TRUE(doc.description.empty());
    EXPECT_EQ(doc.name, "Sigue");
}

TEST(MapFile, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
    TempDir dir;
    const std::string big = dir.file("grande.txt");
    // The 14 bytes of the name line put the file just over the limit. That line is valid, so a
    // reader that took the header before refusing the file would change the name to "Grande".
    writeText(big, "name = Grande\n" + std::string(kMaxMapFileBytes, '#'));
    const std::string fifo = dir.file("tubo.txt");
    // Opening a FIFO for reading normally waits for a writer, and none comes here. A load that
    // opened it that way would hang the test instead of returning false.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {big, fifo, dir.str(), dir.file("missing.txt")}) {
        MapDoc doc;
        // Values unlike the defaults, so that a load which resets the document before it fails is
        // noticed as well.
        doc.name = "Mio";
        doc.elements.resize(2);
        EXPECT_FALSE(doc.load(path)) << path;
        EXPECT_EQ(doc.name, "Mio") << path;
        EXPECT_EQ(doc.elements.size(), 2u) << path;
        EXPECT_TRUE(doc.path.empty()) << path;
    }
}

TEST(MapFile, EveryKindAndTheHeaderComeBackFromAFile) {
    TempDir dir;
    MapDoc doc;
    doc.name = "Casa";
    doc.size = 248.0f;
    doc.ground = MatSand;
    doc.hour = 6.25f;
    doc.description = "Dos pisos\r\ncon escalera";
    // The largest 64-bit value. Both ids are beyond 2^53, where a double no longer holds every
    // integer, so reading or writing them through floating point would change them.
    doc.workshopItem = 18446744073709551615ull;
    doc.workshopOwner = 76561198000000001ull;
    auto add = [&doc](int32_t kind, glm::vec3 a, glm::vec3 b, float height, float thickness, int32_t material,
                      int32_t key, float yaw) {
        // The braces fill MapElement by position, so this list must follow the order of its
        // fields.
        doc.elements.push_back({kind, a, b, height, thickness, material, key, yaw});
    };
    // Fields that a kind's line does not carry must hold the defaults here, or the comparison
    // below fails. A road line has no height, for example, so its 2.75 comes back from the default
    // and not from the file. Walls and stairs carry a single y, which is why both of their ends
    // share it.
    add(MapElementKind::Wall, {1.5f, 3, -2}, {6, 3, -2}, 2.75f, 0.25f, MatGlass, 0, 0);
    add(MapElementKind::Slab, {-4, 3, -4}, {4, 3, 4}, 0.25f, 0.25f, MatTile, 0, 0);
    add(MapElementKind::Road, {-20, 0, 0}, {20, 0, 0}, 2.75f, 4, MatAsphalt, 0, 0);
    add(MapElementKind::Hole, {1, 0, 1}, {2, 2.25f, 1.25f}, 2.75f, 0.25f, 0, 0, 0);
    add(MapElementKind::Stairs, {0, 0, 0}, {3, 0, 0}, 3, 1, MatWood, 0, 0);
    add(MapElementKind::Prop, {2, 0, 2}, {0, 0, 0}, 2.75f, 0.25f, 0, PropKind::Car, 1.57f);
    add(MapElementKind::Spawn, {3, 3, 3}, {0, 0, 0}, 2.75f, 0.25f, 0, SpawnKey::Hostile, -0.5f);
    const std::string path = dir.file("casa.txt");
    ASSERT_TRUE(doc.save(path));

    MapDoc back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.name, "Casa");
    EXPECT_FLOAT_EQ(back.size, 248.0f);
    EXPECT_EQ(back.ground, MatSand);
    EXPECT_FLOAT_EQ(back.hour, 6.25f);
    EXPECT_EQ(back.description, "Dos pisos\ncon escalera");
    EXPECT_EQ(back.workshopItem, doc.workshopItem);
    EXPECT_EQ(back.workshopOwner, doc.workshopOwner);
    ASSERT_EQ(back.elements.size(), doc.elements.size());
    for (size_t i = 0; i < doc.elements.size(); ++i) {
        const MapElement& want = doc.elements[i];
        const MapElement& got = back.elements[i];
        EXPECT_EQ(got.kind, want.kind) << i;
        // Exact comparison works for the points because their coordinates, such as 1.5 and 2.25,
        // are exact in binary. A yaw of 1.57 is not, so it gets the tolerant check.
        EXPECT_EQ(got.a, want.a) << i;
        EXPECT_EQ(got.b, want.b) << i;
        EXPECT_FLOAT_EQ(got.height, want.height) << i;
        EXPECT_FLOAT_EQ(got.thickness, want.thickness) << i;
        EXPECT_EQ(got.material, want.material) << i;
        EXPECT_EQ(got.key, want.key) << i;
        EXPECT_FLOAT_EQ(got.yaw, want.yaw) << i;
    }
    // In the file the line break is a backslash followed by 'n', which keeps the description on
    // one line. The "\r" is gone already when it is written.
    EXPECT_NE(readText(path).find("desc = Dos pisos\\ncon escalera\n"), std::string::npos);
}

TEST(MapFile, WrittenHeaderLines) {
    TempDir dir;
    MapDoc doc;
    doc.name = "Linea\nwall 0 0 0 9 0 3 1 brick";  // a line break never starts a line of its own
    doc.workshopOwner = 99;                        // never published: no "workshop" line
    const std::string path = dir.file("a.txt");
    ASSERT_TRUE(doc.save(path));
    // The break inside the name is written as a space. An empty description writes no "desc" line,
    // and a blank line closes the header even when no elements follow.
    EXPECT_EQ(readText(path), "name = Linea wall 0 0 0 9 0 3 1 brick\nsize = 80\nground = grass\nhour = 15.50\n\n");
    MapDoc back;
    ASSERT_TRUE(back.load(path));
    EXPECT_TRUE(back.elements.empty());
}

TEST(MapFile, AFailedSaveIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    MapDoc doc;
    // Save does not create missing parent folders.
    EXPECT_FALSE(doc.save(dir.file("no/such/folder.txt")));

    // A disk that fills during the save: a file size limit makes the writes
    // past 64 bytes fail, as a full disk would.
    const std::string path = dir.file("old.txt");
    writeText(path, "name = Viejo\n");
    // Enough elements to push the text well past the 64 bytes allowed below.
    doc.elements.resize(50);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = doc.save(path);
    // The limit holds for the whole process, including any file gtest writes. Both settings are
    // therefore restored before the first EXPECT, and the result waits in a variable.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(readText(path), "name = Viejo\n");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(MapFileName, StemsFromNames) {
    // Letters become lower case, and each run of other characters turns into one underscore, with
    // none left at the ends: the four characters between a and b in "a -- b" give "a_b". This also
    // removes the dots and slashes of a path. The 60 letters of the last row are cut to 40, the
    // alphabet plus a to n. With nothing left, the stem is "mapa".
    const struct {
        const char* name;
        const char* stem;
    } cases[] = {
        {"Casa Dos Pisos", "casa_dos_pisos"},
        {"  ¡Mi mapa!  ", "mi_mapa"},
        {"a -- b", "a_b"},
        {"Ciudad 2", "ciudad_2"},
        {"?!.,", "mapa"},
        {"", "mapa"},
        {"../../etc/passwd", "etc_passwd"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn"},
    };
    for (const auto& c : cases) {
        MapDoc doc;
        doc.name = c.name;
        EXPECT_EQ(mapFileName(doc), c.stem) << c.name;
    }
}

TEST(MapTables, KeysLabelsAndLookups) {
    EXPECT_EQ(mapMaterials().size(), 8u);
    EXPECT_EQ(mapGrounds().size(), 6u);
    EXPECT_EQ(materialFromKey("concrete", 0), MatConcrete);
    EXPECT_EQ(materialFromKey("floor", 0), MatWhiteFloor);
    // Keys are case-sensitive, and the second argument comes back when there is no match. In the
    // other direction, a material that maps do not offer, such as MatBone, is written as "brick".
    EXPECT_EQ(materialFromKey("Brick", 7), 7);
    EXPECT_STREQ(materialKey(MatAsphalt), "asphalt");
    EXPECT_STREQ(materialKey(MatBone), "brick");
    // Keys outside the table still give a label, as if clamped to its nearest end, so a caller
    // need not check the range first.
    EXPECT_STREQ(propLabel(-4), "Barril explosivo");
    EXPECT_STREQ(propLabel(99), "Farol");
    EXPECT_STREQ(spawnLabel(0), "Jugador (inicio)");
    EXPECT_STREQ(spawnLabel(9), "Hostil armado");
    EXPECT_EQ(trimText(" \tuno dos \r\n"), "uno dos");
    // Line breaks are trimmed at the end only; a leading one stays, unlike leading spaces and
    // tabs.
    EXPECT_EQ(trimText("\nuno"), "\nuno");
}

TEST(MapList, ByteOrderOnlyRegularTxtFilesAndExamplesFirst) {
    TempDir dir;
    const std::string examples = dir.file("ejemplos");
    const std::string mine = dir.file("maps");
    fs::create_directories(examples);
    fs::create_directories(mine + "/sub.txt");  // a folder with a map's name
    writeText(examples + "/b.txt", "name = Ejemplo B\n");
    writeText(examples + "/a.txt", "name = Ejemplo A\n");
    writeText(mine + "/Zeta.txt", "name = Zeta\n");
    // Byte order puts 'Z' (0x5A) before 'a' (0x61), so Zeta comes ahead of alfa. Without a name
    // line the entry shows the default name, "Mapa nuevo".
    writeText(mine + "/alfa.txt", "wall 0 0 0 1 0 3 1 brick\n");  // no name line
    writeText(mine + "/nota.TXT", "name = Mayusculas\n");
    writeText(mine + "/copia.txt.tmp", "name = Temporal\n");
    writeText(mine + "/sub.txt/dentro.txt", "name = Dentro\n");
    writeText(mine + "/enorme.txt", "name = Enorme\n" + std::string(kMaxMapFileBytes, '#'));
    // A pipe with a map's name must be passed over without waiting for a writer, or the listing
    // would hang.
    ASSERT_EQ(mkfifo((mine + "/tubo.txt").c_str(), 0600), 0);

    std::vector<MapListEntry> list;
    // Each call appends to the list and sorts only its own folder's files, so the examples lead
    // because they are added first. A missing folder adds nothing.
    addMapFiles(list, examples, true);
    addMapFiles(list, mine, false);
    addMapFiles(list, dir.file("missing"), false);
    ASSERT_EQ(list.size(), 4u);
    const char* names[] = {"Ejemplo A", "Ejemplo B", "Zeta", "Mapa nuevo"};
    const bool example[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].name, names[i]) << i;
        EXPECT_EQ(list[i].example, example[i]) << i;
        EXPECT_FALSE(list[i].workshop) << i;
    }
    EXPECT_EQ(list[2].path, mine + "/Zeta.txt");
}

TEST(MapFiles, ListingTheMapsMakesNoFolderButTheSaveFolderIsMade) {
    TempDir dir;
    // The maps folder is a relative path, so the test has to move into its scratch folder. The
    // working folder belongs to the whole process and is put back at the end for the tests that
    // follow.
    const fs::path before = fs::current_path();
    fs::current_path(dir.str());
    listMaps();
    EXPECT_FALSE(fs::exists("maps")) << "a list leaves the working folder as it was";
    // This call creates the folder as well as naming it. It must come after the check that listing
    // made none, and before writeText, which cannot create folders.
    EXPECT_EQ(mapsFolder(), "maps");
    EXPECT_TRUE(fs::is_directory("maps")) << "the folder a save goes into";
    writeText("maps/mio.txt", "name = Mio\n");
    bool listed = false;
    // Searches for the entry instead of counting, since the list may hold other maps too.
    for (const MapListEntry& entry : listMaps()) listed = listed || (entry.name == "Mio" && !entry.example);
    EXPECT_TRUE(listed);
    fs::current_path(before);
}

TEST(MapFile, TheExampleHouseReadsWhole) {
    const char* source = std::getenv("TS_SOURCE_DIR");
    // Must stop the test here: building a std::string from a null pointer below is undefined
    // behaviour.
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/assets/maps/casa_dos_pisos.txt";
    MapDoc doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.name, "Casa de dos pisos");
    EXPECT_NE(doc.description.find('\n'), std::string::npos);
    // Every element line of the file is kept.
    std::ifstream in(path);
    size_t lines = 0;
    // Counts each non-empty line without '=' as an element. This holds only while the example file
    // has no comment line lacking an '=', as such a line would be counted but never loaded.
    for (std::string line; std::getline(in, line);) lines += !line.empty() && line.find('=') == std::string::npos;
    EXPECT_EQ(doc.elements.size(), lines);
    int stairs = 0, people = 0, crates = 0, barrels = 0;
    for (const MapElement& e : doc.elements) {
        stairs += e.kind == MapElementKind::Stairs;
        // Each comparison adds 0 or 1. The player's start is left out, so at least two soldiers or
        // hostiles are needed.
        people += e.kind == MapElementKind::Spawn && e.key != SpawnKey::Player;
        crates += e.kind == MapElementKind::Prop && e.key == PropKind::Crate;
        barrels += e.kind == MapElementKind::Prop && e.key == PropKind::Barrel;
    }
    EXPECT_EQ(stairs, 1);
    EXPECT_GE(people, 2);
    EXPECT_GE(crates, 2);
    EXPECT_GE(barrels, 2);
}
