// The spawn menu: its catalogue run against a recording stand-in of the World's
// spawn calls, the panel driven through the headless UI, and a few entries on a
// real World.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "animals/AnimalKinds.h"
#include "app/localization.h"
#include "god/SpawnMenu.h"
#include "ui/UiDraw.h"
#include "imgui_internal.h"
#include "ui/headless_ui.h"
#include "ui/menus/CharacterEditor.h"
#include "voxel/PropAsset.h"
#include "world/world_test_support.h"

namespace {

// snprintf cuts the text at the 96-byte buffer rather than overrunning it, so an extreme
// coordinate shows up as a truncated string in a failed comparison.
std::string fmt(const char* format, float a, float b, float c) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}
// Two decimals absorb float noise in the expected texts: 10 + 8 sin 0.6 is written as 14.52. A
// spawn point that moves by less than about a centimetre can therefore go unnoticed.
std::string at(const glm::vec3& p) { return fmt("(%.2f %.2f %.2f)", p.x, p.y, p.z); }
// Aim distances and headings get four decimals, enough to tell a quarter turn added to the yaw
// (0.6 + pi/2 = 2.1708) from a half turn (3.7416).
std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

// Every call the catalogue makes, one text each. The aim ray meets a floor at
// `floor` unless `sky` is set; then it answers the point 4 m ahead.
class RecordingTarget final : public SpawnTarget {
public:
    // Kept in call order, so a test can check that the aim query comes before the spawn.
    // playerPosition, viewYaw, setSpawnDressed and loadModel leave no text here.
    std::vector<std::string> calls;
    bool sky = false;
    glm::vec3 floor{1.0f, 0.5f, 9.0f};
    glm::vec3 position{10.0f, 2.0f, -3.0f};
    float yaw = 0.6f;
    bool dressed = false;

    // The point is filled in even when the answer is false. An entry that ignores the result
    // spawns at that fallback, while one that checks it places nothing. With the default position
    // and yaw 0.6 the fallback is (10 + 4 sin 0.6, 2, -3 + 4 cos 0.6) = (12.26, 2.00, 0.30).
    bool findPlacementPoint(float d, glm::vec3& p) override {
        calls.push_back("aim " + num(d));
        p = sky ? position + 4.0f * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) : floor;
        return !sky;
    }
    glm::vec3 playerPosition() override { return position; }
    float viewYaw() override { return yaw; }
    // Stored as state instead of being recorded. spawnPerson writes the value it finds at that
    // moment, and the tests read the flag again afterwards to see that it was cleared.
    void setSpawnDressed(bool on) override { dressed = on; }
    // std::to_string turns the bools into 0 or 1, so a plain call reads "z0 s0 k0 r-1". The word
    // "dressed" or "plain" shows whether the flag was set before this call.
    void spawnPerson(bool z, const glm::vec3& p, bool s, int k, int r) override {
        calls.push_back("person z" + std::to_string(z) + " s" + std::to_string(s) + " k" + std::to_string(k) + " r" +
                        std::to_string(r) + (dressed ? " dressed " : " plain ") + at(p));
    }
    void spawnBalancer(const glm::vec3& p, float h) override { calls.push_back("balancer " + at(p) + " " + num(h)); }
    void spawnSwatTeam(const glm::vec3& p) override { calls.push_back("swat " + at(p)); }
    void spawnAbomination(const glm::vec3& p) override { calls.push_back("abomination " + at(p)); }
    void spawnShielder(const glm::vec3& p) override { calls.push_back("shielder " + at(p)); }
    void spawnRider(const glm::vec3& p, int role, int side) override {
        calls.push_back("rider " + at(p) + " " + std::to_string(role) + " " + std::to_string(side));
    }
    void spawnQuadruped(const QuadSpecies& sp, const glm::vec3& p, float h) override {
        calls.push_back(std::string("animal ") + speciesName(sp) + " " + at(p) + " " + num(h));
    }
    void spawnDog(const glm::vec3& p, bool wolf) override { calls.push_back((wolf ? "wolf " : "dog ") + at(p)); }
    void spawnCar(int type, const glm::vec3& p, float h, int paint) override {
        calls.push_back("car " + std::to_string(type) + " " + at(p) + " " + num(h) + " " + std::to_string(paint));
    }
    void spawnJeep(const glm::vec3& p, float h, int paint) override {
        calls.push_back("jeep " + at(p) + " " + num(h) + " " + std::to_string(paint));
    }
    void spawnMotorbike(const glm::vec3& p, float h) override { calls.push_back("moto " + at(p) + " " + num(h)); }
    void spawnTank(const glm::vec3& p, float h) override { calls.push_back("tank " + at(p) + " " + num(h)); }
    void spawnBoat(int type, const glm::vec3& p, float h) override {
        calls.push_back("boat " + std::to_string(type) + " " + at(p) + " " + num(h));
    }
    void setScooterActive(bool on) override { calls.push_back(on ? "scooter on" : "scooter off"); }
    void spawnSubmarine(const glm::vec3& p, float h) override { calls.push_back("sub " + at(p) + " " + num(h)); }
    void spawnPlane(int type, const glm::vec3& p, float h) override {
        calls.push_back("plane " + std::to_string(type) + " " + at(p) + " " + num(h));
    }
    void startRace() override { calls.push_back("race"); }
    void spawnGunship() override { calls.push_back("gunship"); }
    void startTornado() override { calls.push_back("tornado"); }
    void startEarthquake() override { calls.push_back("quake"); }
    void startMeteorShower() override { calls.push_back("meteors"); }
    void spawnShredder(const glm::vec3& p) override { calls.push_back("shredder " + at(p)); }
    void spawnVoxelModel(const PropAsset& a, const glm::vec3& p) override {
        calls.push_back("model " + a.name + " " + at(p));
    }
    void newGame(int kind, bool wave) override {
        calls.push_back("map " + std::to_string(kind) + (wave ? " waves" : ""));
    }
    // Saved models come from a real folder.
    std::string modelsDir;
    // Reads a real file, so the path building and the asset format are exercised too. The load is
    // not recorded: a failed one shows only as a missing "model" text.
    bool loadModel(const std::string& name, PropAsset& asset) override {
        return loadPropAsset(propModelPath(modelsDir, name), asset);
    }

    // Species are told apart by address, not content, which relies on functions such as
    // deerSpecies() returning the same object on each call. A species that is not in the table
    // gives "?" and so fails the text comparison instead of passing unnoticed.
    static const char* speciesName(const QuadSpecies& sp) {
        const std::pair<const QuadSpecies*, const char*> names[] = {
            {deerSpecies(), "deer"}, {rabbitSpecies(), "rabbit"}, {ratSpecies(), "rat"},   {horseSpecies(), "horse"},
            {cowSpecies(), "cow"},   {pigSpecies(), "pig"},       {sheepSpecies(), "sheep"}, {catSpecies(), "cat"},
            {boarSpecies(), "boar"}, {bearSpecies(), "bear"}};
        for (const auto& [species, name] : names)
            if (species == &sp) return name;
        return "?";
    }
};

// The result points into the list, so the list must outlive it and must not grow meanwhile. The
// first match wins. Saved models share the empty key and cannot be told apart this way.
const SpawnEntry* findKey(const std::vector<SpawnEntry>& list, const std::string& key) {
    for (const SpawnEntry& e : list)
        if (e.thumbKey == key) return &e;
    return nullptr;
}

// One string holds both the number and the order of the calls, so a single comparison also catches
// an extra or repeated call. No calls give an empty string.
std::string joined(const std::vector<std::string>& calls) {
    std::string all;
    for (const std::string& c : calls) all += (all.empty() ? "" : " | ") + c;
    return all;
}

// The process id keeps test processes running side by side out of each other's files. Tests within
// one process get the same folder, so those that use it remove it when they finish.
std::string scratchDir() {
    const auto dir = std::filesystem::temp_directory_path() / ("ts_spawn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------
TEST(SpawnCatalogue, EachCategoryListsItsEntriesInOrderWithTheirCloseFlags) {
    // The target is declared before the list because the entries' actions call back into it, so it
    // has to live at least as long as they do.
    RecordingTarget target;
    const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, {});
    // Key and '+' when the entry closes the menu.
    const char* expected[kSpawnCategoryCount] = {
        "human hostage balancer swat",
        "zombie zombie_runner zombie_bloater abomination+",
        "soldier shielder cavalry terrorist gang junkie",
        "horse cow pig sheep cat",
        "deer rabbit rat",
        "dog wolf boar bear",
        "car_sedan+ car_jeep+ car_van+ car_pickup+ car_garbage+ moto+ tank+ boat_skiff+ boat_jetski+ boat_raft+ "
        "boat_trawler+ scooter+ sub+ plane+ race+",
        "gunship+ tornado+ quake+ meteors+ grinder+",
        "tpl_1 tpl_2 tpl_3",
        "map_metro+ map_forest+ map_demolition+ map_empty+ map_cqb+ map_raid+",
    };
    // Filtering by category checks the order inside a category but not how the categories follow
    // one another in the catalogue.
    for (int c = 0; c < kSpawnCategoryCount; ++c) {
        std::string got;
        for (const SpawnEntry& e : list) {
            if (e.category != c) continue;
            got += (got.empty() ? "" : " ") + std::string(e.thumbKey) + (e.closesMenu ? "+" : "");
        }
        EXPECT_EQ(got, expected[c]) << spawnCategoryTexts[size_t(c)];
    }
    // The ten rows above add up to 4+4+6+5+3+4+15+5+3+6 = 55. The total catches an entry whose
    // category lies outside the loop's range, which the loop would skip.
    EXPECT_EQ(list.size(), 55u);
    // These labels are Spanish, so the test needs the language to be Spanish when the catalogue is
    // built. A test that switches language has to switch it back.
    EXPECT_STREQ(findKey(list, "human")->label, "Humano");
    EXPECT_STREQ(findKey(list, "tpl_2")->label, "Barril explosivo");
    EXPECT_STREQ(findKey(list, "map_cqb")->label, "CQB nocturno: oleadas");
    // The descriptions come ten places after the category names in the same table, so index 10 + 5
    // belongs to the category that starts with the dog and the wolf.
    EXPECT_STREQ(spawnCategoryTexts[10 + 5], "Aparecen donde apunta la mira. Te atacan.");
}

// The headings in the table follow from the yaw of 0.6: boats and the plane keep it, cars and most
// grazing animals stand across it at 0.6 + pi/2 = 2.1708, and the balancer and the bear face back
// at 0.6 + pi = 3.7416. Vehicle distances can be read the same way: the sedan's 12.82 is 10 + 5
// sin 0.6, so 5 m ahead, and the trawler's 17.90 is 14 m ahead.
TEST(SpawnCatalogue, EveryActionCallsItsSpawnWithItsPointAndHeading) {
    struct Case {
        const char* key;
        const char* calls;
    };
    // Aim point (1, 0.5, 9); player at (10, 2, -3), yaw 0.6: d m ahead is
    // (10 + d sin 0.6, 2, -3 + d cos 0.6).
    const Case cases[] = {
        {"human", "aim 8.0000 | person z0 s0 k0 r-1 dressed (1.00 0.50 9.00)"},
        {"hostage", "aim 8.0000 | person z0 s0 k0 r5 dressed (1.00 0.50 9.00)"},
        {"balancer", "aim 8.0000 | balancer (1.00 0.50 9.00) 3.7416"},
        {"swat", "swat (10.00 2.00 -3.00)"},
        {"zombie_runner", "aim 8.0000 | person z1 s0 k1 r-1 dressed (1.00 0.50 9.00)"},
        {"zombie_bloater", "aim 8.0000 | person z1 s0 k2 r-1 dressed (1.00 0.50 9.00)"},
        {"abomination", "aim 40.0000 | abomination (1.00 0.50 9.00)"},
        {"soldier", "aim 8.0000 | person z0 s1 k0 r-1 dressed (1.00 0.50 9.00)"},
        {"shielder", "aim 30.0000 | shielder (1.00 0.50 9.00)"},
        {"cavalry", "aim 14.0000 | rider (1.00 0.50 9.00) -1 0"},
        {"junkie", "aim 8.0000 | person z0 s0 k0 r4 dressed (1.00 0.50 9.00)"},
        {"deer", "aim 12.0000 | animal deer (1.00 0.50 9.00) 2.1708"},
        {"rat", "aim 6.0000 | animal rat (1.00 0.50 9.00) 2.1708"},
        {"cat", "aim 5.0000 | animal cat (1.00 0.50 9.00) 2.1708"},
        {"bear", "aim 16.0000 | animal bear (1.00 0.50 9.00) 3.7416"},
        {"dog", "dog (14.52 2.00 3.60)"},
        {"wolf", "wolf (14.52 2.00 3.60)"},
        {"car_sedan", "car 2 (12.82 2.00 1.13) 2.1708 -1"},
        {"car_jeep", "jeep (12.82 2.00 1.13) 2.1708 -1"},
        {"car_garbage", "car 4 (14.52 2.00 3.60) 2.1708 -1"},
        {"moto", "moto (11.69 2.00 -0.52) 2.1708"},
        {"boat_trawler", "boat 3 (17.90 2.00 8.55) 0.6000"},
        {"scooter", "scooter on"},
        {"plane", "plane 0 (16.78 2.00 6.90) 0.6000"},
        {"race", "race"},
        {"quake", "quake"},
        {"grinder", "aim 15.0000 | shredder (1.00 0.50 9.00)"},
        {"tpl_3", "aim 8.0000 | model pilar (1.00 0.50 9.00)"},
        {"map_metro", "map 19"},
        {"map_cqb", "map 1 waves"},
        {"map_raid", "map 4"},
    };
    for (const Case& c : cases) {
        // A fresh target for each case keeps earlier calls out of the text, so the expected string
        // covers exactly one action.
        RecordingTarget target;
        const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, {});
        const SpawnEntry* e = findKey(list, c.key);
        ASSERT_NE(e, nullptr) << c.key;
        e->action();
        EXPECT_EQ(joined(target.calls), c.calls) << c.key;
        // The flag belongs to the target and would outlast the action. Left set, it would also
        // dress people spawned later by something other than the menu.
        EXPECT_FALSE(target.dressed) << c.key << ": the outfit is for the menu's own spawn only";
    }
}

TEST(SpawnCatalogue, AimingAtTheSkyUsesTheFallbackOrPlacesNothing) {
    struct Case {
        const char* key;
        const char* calls;
        // Closing is a fixed property of the entry, not a result of its action: the grinder still
        // carries the flag when the aim finds no ground and nothing is placed.
        bool closes;
    };
    // The fallback is 4 m ahead at foot height; the guarded entries place nothing.
    const Case cases[] = {
        {"human", "aim 8.0000 | person z0 s0 k0 r-1 dressed (12.26 2.00 0.30)", false},
        {"grinder", "aim 15.0000", true},
        {"shielder", "aim 30.0000", false},
        {"abomination", "aim 40.0000", true},
        {"dog", "dog (14.52 2.00 3.60)", false},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        target.sky = true;
        const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, {});
        const SpawnEntry* e = findKey(list, c.key);
        e->action();
        EXPECT_EQ(joined(target.calls), c.calls) << c.key;
        EXPECT_EQ(e->closesMenu, c.closes) << c.key;
    }
    // Dogs and wolves land along the yaw whatever the aim.
    RecordingTarget turned;
    // A negative yaw puts both sine and cosine below zero, so a lost sign would show: 8 m ahead is
    // (10 - 7.27, 2, -3 - 3.33) = (2.73, 2.00, -6.33). The floor point is available here, and the
    // missing "aim" text shows that the wolf does not ask for it.
    turned.yaw = -2.0f;
    const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(turned, {});
    findKey(list, "wolf")->action();
    EXPECT_EQ(joined(turned.calls), "wolf " + at(turned.position + 8.0f * glm::vec3(std::sin(-2.0f), 0, std::cos(-2.0f))));
}

TEST(SpawnCatalogue, SavedModelsFollowTheTemplatesUnderTheirOwnNames) {
    const std::string dir = scratchDir();
    PropAsset saved = propFromTemplate(1, 6);
    // The printf conversions in the name would be expanded, or would write to memory in the case
    // of %n, if the name were ever used as a format string. It has to come through the file path,
    // the label and the loaded asset unchanged.
    saved.name = "%s%n mi torre";
    ASSERT_TRUE(savePropAsset(propModelPath(dir, saved.name), saved));
    // The second name has no file behind it. It still gets its own entry, since the catalogue is
    // built from the names and the file is read when the action runs.
    const std::vector<std::string> names = {saved.name, "no existe"};

    RecordingTarget target;
    target.modelsDir = dir;
    const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, names);
    std::vector<const SpawnEntry*> models;
    for (const SpawnEntry& e : list)
        if (e.category == kSpawnModelsCategory) models.push_back(&e);
    // The three built-in templates come first, so the saved names sit at positions 3 and 4.
    ASSERT_EQ(models.size(), 5u);
    EXPECT_STREQ(models[3]->label, "%s%n mi torre");
    // An empty key means there is no picture to look up; SpawnMenu::thumbnail answers 0 for it.
    EXPECT_STREQ(models[3]->thumbKey, "");
    EXPECT_FALSE(models[3]->closesMenu);

    models[3]->action();
    // The name in this text is the one held by the loaded asset, so it has also survived being
    // written to the file and read back.
    EXPECT_EQ(joined(target.calls), "aim 8.0000 | model %s%n mi torre (1.00 0.50 9.00)");
    target.calls.clear();
    // Not even an "aim" text appears, which shows that the model is loaded before the aim is
    // queried.
    models[4]->action();  // a file that cannot be read places nothing
    EXPECT_TRUE(target.calls.empty());
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Panel
// ---------------------------------------------------------------------------
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Holds what SpawnMenu::draw needs from one frame to the next, together with what it hands back.
// The thumbnail callback captures this object's address, so a Panel must not be copied or moved
// once constructed.
struct Panel {
    HeadlessUi ui;
    RecordingTarget target;
    SpawnMenu menu;
    Settings settings;
    std::vector<std::string> models;
    bool open = true;
    int loads = 0;
    // The outfit handed on by the last frame.
    int outfitMode = -1;
    Outfit outfit;
    bool likePlayer = false;

    explicit Panel(float w = 1500.0f, float h = 900.0f) : ui(w, h) {
        // Each load is counted and answers 0, the value that stands for a picture that could not
        // be loaded. The tests can thus count attempts without any image files.
        menu.loadThumbnail = [this](const std::string&) {
            ++loads;
            return 0u;
        };
    }
    void frame() {
        ui.frame(kDt, [&] {
            // draw clears `open` when the panel closes. The callback's arguments are copied out,
            // so a test can look at the outfit after the frame has ended.
            menu.draw(target, nullptr, models, open, settings, [this](int mode, const Outfit& o, bool like) {
                outfitMode = mode;
                outfit = o;
                likePlayer = like;
            });
        });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Hover, press and release each get a frame, because the UI samples the mouse once per frame
    // and a press and release within the same frame could be missed. The frame after the release
    // also lets the panel report the new state before the test reads it.
    void click(float x, float y) {
        ui.moveMouse(x, y);
        frame();
        ui.setButton(true);
        frame();
        ui.setButton(false);
        frame();
    }
    // Layout at the current display (the panel's own formulas).
    float s() const {
        const ImVec2 d = ImGui::GetIO().DisplaySize;
        return std::min(d.x / 1500.0f, d.y / 900.0f);
    }
    float x0() const { return 0.04f * ImGui::GetIO().DisplaySize.x; }
    float N() const { return 0.045f * ImGui::GetIO().DisplaySize.y; }
    // Ten tabs share the height with nine gaps of 10, and a tab is at most 60 high before scaling.
    // At 1500 x 900 the column runs from 140.5 to 839.5, so (699 - 90) / 10 = 60.9 is capped to
    // 60, and tab 6 is centred at (185, 140.5 + 6 * 70 + 30) = (185, 590.5).
    ImVec2 tab(int c) const {
        const float H = ImGui::GetIO().DisplaySize.y;
        const float I = 100.0f * s() + N(), B = H - N() - 20.0f * s();
        const float h = std::min((B - I - 90.0f * s()) / 10.0f, 60.0f * s());
        return ImVec2(x0() + 125.0f * s(), I + float(c) * (h + 10.0f * s()) + h * 0.5f);
    }
    float xc() const { return x0() + 284.0f * s(); }
    // Centre of the k-th cell of the category (unscrolled).
    ImVec2 cell(int k) const {
        const float K = 10.0f * s();
        return ImVec2(xc() + (menu.cellWidth + K) * float(k % menu.columns) + menu.cellWidth * 0.5f,
                      menu.gridTop + 5.0f * s() - menu.scroll + float(k / menu.columns) * (menu.cellHeight + K) +
                          menu.cellHeight * 0.5f);
    }
    // The four buttons share the width left after the "ROPA" heading, less three gaps of 8. The
    // heading is measured with the real font, so the positions follow if the font changes.
    ImVec2 outfitButton(int i) const {
        const float W = ImGui::GetIO().DisplaySize.x;
        const float x = xc(), width = (W - x0()) - x;
        const float x1 = x + textWidth(uiFonts().heading, 22.0f * s(), "ROPA") + 16.0f * s();
        const float bw = (width - (x1 - x) - 24.0f * s()) / 4.0f;
        const float y = 100.0f * s() + N() + 46.0f * s() + 4.0f * s();
        return ImVec2(x1 + float(i) * (bw + 8.0f * s()) + bw * 0.5f, y + 19.0f * s());
    }
};

}  // namespace

TEST(SpawnPanel, CellsKeepTheirShapeAtEveryDisplaySize) {
    const ImVec2 sizes[] = {{1500, 900}, {1920, 1080}, {1280, 720}, {800, 600}, {1600, 600}, {640, 1000}};
    for (const ImVec2 size : sizes) {
        Panel p(size.x, size.y);
        p.frame();
        const float s = std::min(size.x / 1500.0f, size.y / 900.0f);
        // The width left for cells, with 14 kept free on the right for the scroll bar. At 1500 x
        // 900 it is 1440 - 344 - 14 = 1082, which gives three columns of (1082 - 20) / 3 = 354 by
        // 221.25.
        const float A = (size.x - p.x0()) - p.xc() - 14.0f * s;
        EXPECT_EQ(p.menu.columns, A > 760.0f * s ? 3 : 2) << size.x << "x" << size.y;
        EXPECT_NEAR(p.menu.cellWidth / p.menu.cellHeight, 1.6f, 1e-4f);
        // Cells and the gaps between them must fill the width exactly; the tolerance covers float
        // rounding in the sums.
        EXPECT_NEAR(p.menu.cellWidth * float(p.menu.columns) + 10.0f * s * float(p.menu.columns - 1), A, 0.01f);
    }
}

TEST(SpawnPanel, ScrollsOnlyWhenTheCellsOverflowAndTheThumbClampsAtBothEnds) {
    Panel p;
    p.click(p.tab(9).x, p.tab(9).y);  // MAPAS: two rows fit
    EXPECT_EQ(p.menu.category, 9);
    EXPECT_EQ(p.menu.maxScroll, 0.0f);
    ImGui::GetIO().MouseWheel = 0.0f;
    p.ui.moveMouse(p.cell(0).x, p.cell(0).y);
    // The frame is written out by hand so that the wheel can be set after begin and before draw,
    // where the panel reads it in the same frame. With maxScroll at 0 the turn must leave the
    // scroll target at 0.
    p.ui.begin(kDt);
    ImGui::GetIO().MouseWheel = -3.0f;
    p.menu.draw(p.target, nullptr, p.models, p.open, p.settings, {});
    p.ui.end();
    EXPECT_EQ(p.menu.scrollTarget, 0.0f);

    p.click(p.tab(6).x, p.tab(6).y);  // VEHÍCULOS: six rows do not
    ASSERT_GT(p.menu.maxScroll, 0.0f);
    // Three units inside the content's right edge at 1440, which falls in the strip right of the
    // cells, since they end at 1426. The scale is 1 at this size, so plain numbers can be used.
    const float barX = 1500.0f - p.x0() - 3.0f;
    p.ui.moveMouse(barX, p.menu.gridTop + 40.0f);
    p.frame();
    p.ui.setButton(true);
    p.frame();
    // The pointer goes far past the bottom and later far past the top while the button stays down,
    // so the thumb must keep following and stop at its ends. `scroll` itself is compared after a
    // single frame, so a drag has to take effect at once, without easing towards a target.
    p.ui.moveMouse(barX, 2000.0f);
    p.frame();
    EXPECT_FLOAT_EQ(p.menu.scroll, p.menu.maxScroll);
    p.ui.moveMouse(barX, -500.0f);
    p.frame();
    EXPECT_FLOAT_EQ(p.menu.scroll, 0.0f);
    p.ui.setButton(false);
    p.frame();
    EXPECT_TRUE(p.target.calls.empty()) << "dragging the bar spawns nothing";
}

TEST(SpawnPanel, LoadsFourPicturesAFrameAndNeverRetriesAFailure) {
    Panel p(1500.0f, 2400.0f);  // every vehicle cell visible
    // This is a static member that outlives the Panel. It is set back to -1 before the checks so
    // that later tests can choose tabs by clicking again.
    SpawnMenu::forcedCategory = 6;
    for (const char* known : {"car_sedan", "car_jeep", "car_van", "car_pickup", "car_garbage"})
        p.menu.thumbnails[known] = 0;
    // Five of the fifteen vehicle keys are already marked as failed, which leaves ten to load at
    // four a frame: 4, 4, 2 and then none. A failure that was not remembered would make the last
    // two counts rise above 0.
    int perFrame[5] = {};
    for (int& n : perFrame) {
        const int before = p.loads;
        p.frame();
        n = p.loads - before;
    }
    SpawnMenu::forcedCategory = -1;
    EXPECT_EQ(perFrame[0], 4);
    EXPECT_EQ(perFrame[1], 4);
    EXPECT_EQ(perFrame[2], 2);
    EXPECT_EQ(perFrame[3], 0);
    EXPECT_EQ(perFrame[4], 0);
    // One remembered result for each of the fifteen vehicles, so pictures of categories that are
    // not on show have not been requested.
    EXPECT_EQ(p.menu.thumbnails.size(), 15u);
    EXPECT_EQ(p.menu.thumbnail(""), 0u);
}

TEST(SpawnPanel, ThirdOutfitButtonSelectsThenStepsThroughPresetsAndSavedSets) {
    Panel p;
    // Used slots with gaps between them: the choices after the eight presets count used sets, not
    // slots, so slot 1 becomes choice 8 and slot 3 becomes choice 9.
    p.settings.outfitUsed = {false, true, false, true};
    p.settings.outfitValues[1].fill(2);
    p.settings.outfitValues[3].fill(4);
    p.frame();
    EXPECT_EQ(p.outfitMode, 0);

    const ImVec2 third = p.outfitButton(2);
    p.click(third.x, third.y);
    EXPECT_EQ(p.menu.outfitMode, 2);
    EXPECT_EQ(p.menu.outfitChoice, 0) << "the first click only selects";
    const auto presets = CharacterEditor::presets();
    EXPECT_EQ(outfitValues(p.outfit), presets[0].values);
    // Eight presets plus two saved sets make ten choices, so the tenth click wraps to 0. Adding a
    // preset changes both the 10 and the 8 used here.
    for (int step = 1; step <= 10; ++step) {
        p.click(third.x, third.y);
        EXPECT_EQ(p.menu.outfitChoice, step % 10) << step;
        if (step < 8) {
            EXPECT_EQ(outfitValues(p.outfit), presets[size_t(step)].values) << step;
        }
    }
    // After the presets, set 2 then set 4, then back to the first preset.
    EXPECT_EQ(p.menu.outfitChoice, 0);

    // With set 4 gone only choices 0 to 8 remain. The stored 9 is out of range and must fall back
    // to the first preset on the next frame instead of indexing a missing set.
    p.menu.outfitChoice = 9;  // the fourth set...
    p.settings.outfitUsed[3] = false;  // ...is removed
    p.frame();
    EXPECT_EQ(p.menu.outfitChoice, 0);

    const ImVec2 likeMe = p.outfitButton(3);
    p.click(likeMe.x, likeMe.y);
    // The callback receives mode 2 for this button as well as for the third one; the extra flag is
    // what tells the player's own look from a chosen set.
    EXPECT_EQ(p.outfitMode, 2);
    EXPECT_TRUE(p.likePlayer);
    EXPECT_EQ(outfitValues(p.outfit), p.settings.appearance());
}

TEST(SpawnPanel, ClickedSavedSetsWalkTheirValues) {
    Panel p;
    p.settings.outfitUsed = {false, true, false, false};
    p.settings.outfitValues[1].fill(2);
    p.menu.outfitMode = 2;
    // The first choice after presets 0 to 7 must be the first used set, here slot 1. Counting
    // slots instead would land on the unused slot 0.
    p.menu.outfitChoice = 8;
    p.frame();
    EXPECT_EQ(outfitValues(p.outfit), p.settings.outfitValues[1]);
    EXPECT_FALSE(p.likePlayer);
}

TEST(SpawnPanel, ReopeningKeepsTheCategoryAndScrollsToTheTop) {
    Panel p;
    p.click(p.tab(6).x, p.tab(6).y);
    // Both values are set together; with `scroll` alone changed, the easing would pull it back
    // towards the old target.
    p.menu.scroll = p.menu.scrollTarget = p.menu.maxScroll;
    p.frame();
    ASSERT_GT(p.menu.scroll, 0.0f);
    // Reopening is recognised by a frame in which draw was not called, so the UI has to run one
    // without it. The ordinary frame before this one shows that the scroll position survives while
    // the panel stays open.
    p.ui.frame(kDt, [] {});  // a frame with the panel closed
    p.frame();
    EXPECT_EQ(p.menu.category, 6);
    EXPECT_EQ(p.menu.scroll, 0.0f);
}

TEST(SpawnPanel, AMapEntryRunsLastAndClosesThePanel) {
    Panel p;
    p.click(p.tab(9).x, p.tab(9).y);
    // The fifth map, in the second row and second column of the three-column grid.
    const ImVec2 cqb = p.cell(4);
    p.click(cqb.x, cqb.y);
    EXPECT_FALSE(p.open);
    // A lone text means that the action ran once, and that no aim query or spawn was recorded
    // around it.
    EXPECT_EQ(joined(p.target.calls), "map 1 waves") << "nothing of the World is read after the restart";
}

TEST(SpawnPanel, ClicksOnCellsUnderTheHeaderAreIgnored) {
    Panel p;
    p.click(p.tab(6).x, p.tab(6).y);
    // Scroll the first row half under the grid's top edge, then click its hidden half.
    p.menu.scroll = p.menu.scrollTarget = p.menu.cellHeight * 0.5f;
    p.frame();
    const ImVec2 first = p.cell(0);
    // After scrolling by half a cell the centre of the first cell lies 5 below the grid's top
    // edge. A point 5 above that edge is still inside the cell's rectangle but in its clipped
    // part, so a hit test without the grid's bounds would spawn a car and close the panel.
    p.click(first.x, p.menu.gridTop - 5.0f);
    EXPECT_TRUE(p.target.calls.empty());
    EXPECT_TRUE(p.open);
}

TEST(SpawnPanel, ThreeHundredSavedModelsKeepEveryControlApart) {
    const std::string dir = scratchDir();
    Panel p;
    p.target.modelsDir = dir;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%03d", i);
        p.models.push_back(name);
    }
    // Catalogue positions of the models start at 49: model 191 sits at 240, the
    // number the close button would have by the table's ids, and model 152 at 201,
    // the second tab's.
    for (const int model : {152, 191}) {
        PropAsset asset = propFromTemplate(1, 4);
        asset.name = p.models[size_t(model)];
        ASSERT_TRUE(savePropAsset(propModelPath(dir, asset.name), asset));
    }
    p.click(p.tab(8).x, p.tab(8).y);
    ASSERT_EQ(p.menu.category, 8);
    for (const int model : {152, 191}) {
        // The three templates come before the saved models in this category, so model 152 is cell
        // 155.
        const int k = 3 + model;
        p.target.calls.clear();
        // Brings the cell's row to the top of the grid: cell 155 is in row 51, so the scroll is 51
        // * (221.25 + 10). The gap needs no scaling at this display size.
        p.menu.scroll = p.menu.scrollTarget = float(k / p.menu.columns) * (p.menu.cellHeight + 10.0f);
        p.frame();
        const ImVec2 c = p.cell(k);
        p.click(c.x, c.y);
        EXPECT_EQ(joined(p.target.calls), "aim 8.0000 | model " + p.models[size_t(model)] + " (1.00 0.50 9.00)");
        // If a cell shared its id with another control, the click could close the panel or change
        // the tab, so both are checked along with the spawn.
        EXPECT_TRUE(p.open);
        EXPECT_EQ(p.menu.category, 8);
    }
    std::filesystem::remove_all(dir);
}

TEST(SpawnPanel, TheKeptGridFollowsTheSavedNamesAndTheLanguage) {
    Panel p;
    p.click(p.tab(8).x, p.tab(8).y);
    // Compares the rows kept by the menu with a catalogue built afresh from the same names. The
    // texts are compared, not their addresses, so a row left pointing at an old name is found out.
    auto expectRowsMatchTheCatalogue = [&p](const char* situation) {
        const std::vector<SpawnEntry> live = SpawnMenu::buildCatalogue(p.target, p.models);
        ASSERT_EQ(p.menu.gridRows.size(), live.size()) << situation;
        for (size_t i = 0; i < live.size(); ++i) {
            EXPECT_EQ(p.menu.gridRows[i].category, live[i].category) << situation << " row " << i;
            EXPECT_STREQ(p.menu.gridRows[i].label, live[i].label) << situation << " row " << i;
            EXPECT_STREQ(p.menu.gridRows[i].thumbKey, live[i].thumbKey) << situation << " row " << i;
        }
    };
    // These names are too long for the usual small-string storage and so live in heap buffers,
    // which replacing or growing the list can free or move. A kept label must not go on using such
    // a buffer.
    p.models = {"una casa guardada bastante larga", "un puente guardado bastante largo"};
    p.frame();
    expectRowsMatchTheCatalogue("two names");
    // Another list of names (other buffers), then one more name, then a rename in place.
    p.models = std::vector<std::string>{"otro modelo guardado con nombre largo"};
    p.frame();
    expectRowsMatchTheCatalogue("replaced list");
    p.models.push_back("y uno mas, tambien con nombre largo");
    p.frame();
    expectRowsMatchTheCatalogue("grown list");
    // The list keeps its length and its storage and only the characters change, so a refresh
    // triggered by the count or the vector's address alone would miss this.
    p.models[0] = "renombrado";
    p.frame();
    expectRowsMatchTheCatalogue("renamed");
    // The names stay the same here, so the language must trigger a rebuild by itself. It is global
    // state, and switching back below also restores it for tests that expect Spanish labels.
    setLanguage(kLanguageEnglish);
    p.frame();
    expectRowsMatchTheCatalogue("english");
    setLanguage(kLanguageSpanish);
    p.frame();
    expectRowsMatchTheCatalogue("spanish again");
}

// ---------------------------------------------------------------------------
// On a real World
// ---------------------------------------------------------------------------
namespace {

class SpawnOnWorld : public HeadlessWorld {
protected:
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. The reference
    // points into the caller's list, which must stay alive while it is in use.
    const SpawnEntry& entry(const std::vector<SpawnEntry>& list, const char* key) {
        const SpawnEntry* e = findKey(list, key);
        EXPECT_NE(e, nullptr) << key;
        return *e;
    }
    // Leaves height out, since a spawned body's centre may lie above the ground point that was
    // asked for.
    float horizontalGap(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
};

}  // namespace

TEST_F(SpawnOnWorld, AimingAtTheSkyPlacesPeopleFourMetresAheadAndDogsEightAlongTheYaw) {
    WorldSpawnTarget target(*world);
    // About 74 degrees upwards, so the aim ray does not meet the ground nearby.
    world->player.pitch = 1.3f;  // at the sky
    const glm::vec3 P = world->playerPosition();
    const float yaw = world->yaw();
    const glm::vec3 ahead(std::sin(yaw), 0.0f, std::cos(yaw));
    const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, {});

    const size_t people = world->people.list.size();
    entry(list, "human").action();
    ASSERT_EQ(world->people.list.size(), people + 1);
    EXPECT_FALSE(world->people.outfitForSpawns) << "the outfit is for the menu's own spawn only";
    const glm::vec3 body = world->people.list.back()->bodyPosition(*world);
    // The real spawn may shift or settle the body a little, hence a tolerance where the recording
    // target allows an exact text.
    EXPECT_LT(horizontalGap(body, P + 4.0f * ahead), 0.6f);
    EXPECT_LT(std::abs(body.y - P.y), 1.6f) << "standing on the ground at the player's feet";

    entry(list, "grinder").action();  // only where the aim meets the ground
    entry(list, "shielder").action();
    // The count is still one above the start, so the shielder added nobody when the aim found no
    // ground.
    EXPECT_EQ(world->people.list.size(), people + 1);

    entry(list, "wolf").action();
    ASSERT_FALSE(world->animals.dogs.empty());
    EXPECT_LT(horizontalGap(world->animals.dogs.back().position, P + 8.0f * ahead), 1.0f);
}

// A vehicle goes where it fits: a motorbike asked for 3 m ahead, right where a
// tank stands, stands clear of the hull and stays put, and a skiff asked for
// beside the trawler the player stands on floats clear of its hull. Where
// nothing stands, the menu's own point is kept.
TEST_F(SpawnOnWorld, AVehicleGoesWhereItFitsBesideWhatStandsThere) {
    WorldSpawnTarget target(*world);
    const glm::vec3 P = world->playerPosition();
    const float yaw = world->yaw();
    const glm::vec3 ahead(std::sin(yaw), 0.0f, std::cos(yaw));
    const std::vector<SpawnEntry> list = SpawnMenu::buildCatalogue(target, {});
    entry(list, "tank").action();
    ASSERT_FALSE(world->vehicles.empty());
    // The list holds pointers, so this reference stays good when the motorbike is added later.
    const World::Vehicle& tank = *world->vehicles.back();
    EXPECT_LT(horizontalGap(world->physics.bodyPosition(tank.bodyId), P + 7.0f * ahead), 0.05f) << "a free spot: kept";
    run(60);
    // The tank was placed 7 m ahead. Moving the player 4 m forward leaves it 3 m away, exactly
    // where the motorbike entry asks for its spot.
    world->teleportPlayer(P + 4.0f * ahead);  // the tank now 3 m ahead
    entry(list, "moto").action();
    const World::Vehicle& bike = *world->vehicles.back();
    ASSERT_TRUE(bike.isMotorbike);
    const glm::vec3 placed = world->physics.bodyPosition(bike.bodyId);
    // The requested point would give a gap near 0, so a gap above 3.9 m shows that another spot
    // was chosen.
    EXPECT_GT(horizontalGap(placed, world->physics.bodyPosition(tank.bodyId)), 2.9f + 1.0f);
    EXPECT_GT(horizontalGap(placed, world->playerPosition()), 1.0f) << "not on the player";
    run(60);
    // Bodies that overlap at the start are pushed apart by the physics, often violently. Little
    // drift and a low speed after the run show that the chosen spot was really free.
    EXPECT_LT(horizontalGap(world->physics.bodyPosition(bike.bodyId), placed), 0.3f) << "not thrown";
    EXPECT_LT(glm::length(world->physics.linearVelocity(bike.bodyId)), 0.5f);

    // On the sea, from the trawler's deck.
    world->water.setupOpenSea(420.0f, 430.0f, 0.0f, 0.0f);
    Boat* trawler = spawnBoat(*world, 3, P + 30.0f * ahead, yaw);
    ASSERT_NE(trawler, nullptr);
    run(30);
    // The climb point is given in the boat's own space; w = 1 makes the transform apply the boat's
    // position as well as its rotation.
    world->teleportPlayer(glm::vec3(trawler->object->transform * glm::vec4(kTrawlerClimbPoint, 1.0f)));
    run(5);
    // Set again after the teleport and the run, so the skiff is requested along the known
    // direction.
    world->player.yaw = yaw;
    entry(list, "boat_skiff").action();
    const Boat& skiff = *boatState(*world).list.back();
    ASSERT_EQ(skiff.type, BoatKind::Skiff);
    run(120);
    const glm::mat4 m = skiff.object->transform;
    // The skiff's centre is taken into the trawler's own space, where the hull box is aligned with
    // the axes however the boat has drifted or turned.
    const glm::vec3 q(glm::inverse(trawler->object->transform) * m[3]);
    // The trawler's half size is widened on each axis by the skiff's half width. Being beyond it
    // along either x or z is enough to count as outside.
    const glm::vec3 h = boatType(3).halfExtents + boatType(1).halfExtents.x;
    EXPECT_TRUE(std::abs(q.x) > h.x || std::abs(q.z) > h.z) << "outside the trawler's box: " << q.x << ", " << q.z;
    // The second column of the transform is the boat's up axis; a y above 0.95 allows a tilt of
    // about 18 degrees.
    EXPECT_GT(glm::normalize(glm::vec3(m[1])).y, 0.95f) << "floating upright";
}

TEST(SpawnPanel, ModelsWithoutSavedModelsShowTheEditorHint) {
    // The panel's vertices on MODELOS without models and with one nameless model:
    // the hint goes and an empty cell (one panel) comes.
    Panel p;
    SpawnMenu::forcedCategory = kSpawnModelsCategory;
    // Draws a frame before reading the window's draw list, so the count reflects the model list as
    // it stands at the call.
    const auto panelVertices = [&] {
        p.frame();
        return ImGui::FindWindowByName("##spawn")->DrawList->VtxBuffer.Size;
    };
    p.frames(20);  // past the fade-in, whose first frames skip the transparent backdrop glow
    const int withHint = panelVertices();
    // A nameless model brings no label text and has no picture, so its cell adds just the panel's
    // vertices.
    p.models = {""};
    const int withCell = panelVertices();
    SpawnMenu::forcedCategory = -1;

    int hint = 0, cell = 0;
    p.ui.frame(kDt, [&] {
        // A bare draw list has no window to prepare it, so the clip rectangle and font texture
        // must be pushed by hand before text can be drawn. The colour is opaque because ImGui
        // emits no vertices for fully transparent text.
        ImDrawList scratch(ImGui::GetDrawListSharedData());
        scratch._ResetForNewFrame();
        scratch.PushClipRectFullScreen();
        scratch.PushTextureID(ImGui::GetIO().Fonts->TexID);
        drawShadowText(&scratch, uiFonts().body, 17.0f, ImVec2(0, 0), 0xffffffffu, "Crea modelos en el editor (F2)");
        hint = scratch.VtxBuffer.Size;
        drawPanel(&scratch, ImVec2(0, 0), ImVec2(p.menu.cellWidth, p.menu.cellHeight), 1.0f, 1.0f, 12.0f, 0.0f);
        // The buffer keeps growing, so the hint's share is subtracted to leave the cell's own
        // count.
        cell = scratch.VtxBuffer.Size - hint;
    });
    ASSERT_GT(hint, 0);
    // The rest of the panel is the same in both frames and cancels out: (rest + hint) - (rest +
    // cell) = hint - cell. This holds only while text, font, size and panel style match what the
    // menu draws.
    EXPECT_EQ(withHint - withCell, hint - cell);
}
