// The spawn panel: the full-screen menu of play (spawn key) that places people,
// animals, vehicles, disasters, props and saved models, or switches maps.
//
// Ten category tabs on the left, a scrolling grid of cells on the right (a
// photograph with a caption once "thumbs/<key>.png" exists, else a text cell),
// the outfit row over the people categories, a title and "CERRAR". The shell
// keeps one instance for the run and calls draw every frame its flag is up; the
// panel writes false into that flag to close. Category, outfit mode and outfit
// choice survive closing; the scroll and the fade-in start again.
//
// Thumbnails load lazily, at most four files a frame, and stay for the run; a
// file that is missing or unreadable gives 0 and is never read again.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "god/SpawnCatalogue.h"
#include "people/PersonOutfit.h"

class Audio;
class World;
struct ImDrawList;
struct ImFont;

// Control ids: catalogue entries use their catalogue position; the fixed
// controls sit far above any position a catalogue reaches, so they stay apart
// however many models are saved.
constexpr int kSpawnTabId = 1 << 24;               // + category
constexpr int kSpawnCloseId = kSpawnTabId + 40;
constexpr int kSpawnOutfitId = kSpawnTabId + 45;   // + 0..3
constexpr int kSpawnHoverSlots = 256;
// The eight ready-made outfits come first in the outfit row's choice list.
constexpr int kSpawnOutfitPresets = 8;

class SpawnMenu {
public:
    // A category a scenario test asks the panel to show; -1 asks for nothing.
    static inline int forcedCategory = -1;

    int category = 0;
    int outfitMode = 0;    // 0 normal, 1 random shady, 2 chosen outfit, 3 like the player
    int outfitChoice = 0;  // presets first, then the saved sets in use
    float scroll = 0.0f;
    float scrollTarget = 0.0f;
    float openTime = 0.0f;
    int hoveredId = -1;
    int lastFrame = -10;
    std::array<float, kSpawnHoverSlots> hoverAnims{};  // entries: slot id mod 256
    std::array<float, 64> fixedAnims{};                // tabs, close and outfit buttons
    Audio* audio = nullptr;
    ImDrawList* drawList = nullptr;
    ImFont* headingFont = nullptr;
    float scale = 1.0f;
    float dt = 0.0f;
    std::map<std::string, uint32_t, std::less<>> thumbnails;  // key -> texture, 0 = none; never cleared
    int thumbnailLoads = 0;                      // files read during the current draw
    // Where saved models are read from (the voxel editor's folder).
    std::string modelsDir;
    // Reads one picture file; the game's texture loader unless a test swaps it.
    std::function<uint32_t(const std::string& path)> loadThumbnail;
    // What the last draw laid out (read by tests and the benchmark).
    int columns = 0;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    float maxScroll = 0.0f;
    float gridTop = 0.0f;

    // What the grid shows of the catalogue, kept between frames: the actions
    // stay out of it (the catalogue is built afresh for a click). Built again
    // when the language changes or any saved name moves to another buffer.
    struct GridRow {
        int category = 0;
        const char* label = "";
        const char* thumbKey = "";
    };
    std::vector<GridRow> gridRows;
    std::vector<const char*> gridNames;  // the saved names' buffers the rows point at
    int gridLanguage = -1;

    SpawnMenu();

    // One frame of the panel over the World (after the World is drawn).
    void draw(World& world, std::span<const std::string> modelNames, bool& open, const Settings& settings);
    // The same frame against any spawn target; the World's sound engine is passed apart.
    void draw(SpawnTarget& target, Audio* sound, std::span<const std::string> modelNames, bool& open,
              const Settings& settings, const std::function<void(int, const Outfit&, bool)>& setSpawnOutfit);

    // A text button; true on the frame it is clicked.
    bool button(int id, const char* label, float x, float y, float w, float h, bool selected, float fontSize);
    // A picture cell with a caption; true on the frame it is clicked.
    bool thumbnailCard(int id, const char* label, uint32_t texture, float x, float y, float w, float h,
                       float fontSize);
    // The outfit row; hands the resulting spawn outfit on (mode 3 as 2 with the
    // player's skin and hair).
    void outfitRow(const Settings& settings, float x, float y, float width, float height,
                   const std::function<void(int, const Outfit&, bool)>& setSpawnOutfit);
    // The cached picture of a key, 0 when there is none (yet).
    uint32_t thumbnail(std::string_view key);

    // The catalogue (SpawnCatalogue.cpp).
    // The whole catalogue in build order. The actions hold the target and point
    // at the model names: both must outlive the list.
    static std::vector<SpawnEntry> buildCatalogue(SpawnTarget& target, std::span<const std::string> modelNames);
    static void addPerson(std::vector<SpawnEntry>& list, SpawnTarget& target, int category, const char* label,
                          bool zombie, bool soldier, int zombieKind, int role, const char* key);
    static void addMap(std::vector<SpawnEntry>& list, SpawnTarget& target, const char* label, int mapKind, bool wave,
                       const char* key);
    // A saved model at the aim point within 8 m; nothing when it cannot be read.
    static void spawnNewModel(SpawnTarget& target, const std::string& name);

private:
    float animate(int id, bool hovered);
    // The grid rows for these names, rebuilt only when they went stale.
    const std::vector<GridRow>& catalogueRows(SpawnTarget& target, std::span<const std::string> modelNames);
    // The invisible button of one control at (x, y, w, h): clicked this frame;
    // the hover sound plays once as the pointer comes onto it.
    bool hitBox(int id, float x, float y, float w, float h, bool& hovered);
};

// The outfit row's choice list: the eight presets, then the saved sets in use
// (set order). Names are Spanish source texts or "Conjunto N" (already translated).
struct SpawnOutfitChoice {
    std::string name;
    Appearance values{};
};
std::vector<SpawnOutfitChoice> spawnOutfitChoices(const Settings& settings);
