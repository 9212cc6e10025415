// The spawn menu's catalogue: the fixed table of entries, the prop templates
// and the saved models, each with its action on a SpawnTarget.
#include <cmath>
#include <string>

#include "animals/AnimalKinds.h"
#include "app/localization.h"
#include "god/SpawnMenu.h"
#include "voxel/PropAsset.h"

// Builds the spawn menu's entries. buildCatalogue walks the fixed tables, then the templates, the
// saved models and the maps, and gives each entry an action that does its work on the SpawnTarget
// when it is run. Aim point, player position and yaw are therefore read at the click, not while
// the list is built. The actions hold references to the target and pointers to rows and names, so
// all of these must outlive the list. This array holds the ten category headings first, then their
// ten hints in the same order.
const std::array<const char*, 2 * kSpawnCategoryCount> spawnCategoryTexts = {
    "GENTE", "ZOMBIES", "ENEMIGOS", "GRANJA", "SALVAJES", "FIERAS", "VEHÍCULOS", "DESASTRES", "MODELOS", "MAPAS",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Aparecen donde apunta la mira. Te atacan.",
    "Aparecen delante tuyo.",
    "Empiezan apenas los elegís.",
    "Aparecen donde apunta la mira. Podés poner varios.",
    "Cambia de mapa: se pierde lo que haya en este.",
};

namespace {

// Headings are the view yaw plus these offsets (the table's own constants).
constexpr float kQuarterTurn = 1.5708f;
// Added to the view yaw, this turns a spawned creature to face back along the view, towards the
// player.
constexpr float kHalfTurn = 3.1416f;

// Rows of the table. Every action captures the target and at most one more
// pointer or two ints, so it fits in the function object without an allocation.
struct PersonRow {
    int category;
    const char* label;
    bool zombie, soldier;
    int zombieKind, role;
    const char* key;
};
struct AnimalRow {
    int category;
    const char* label;
    const char* key;
    // Called at spawn time and dereferenced without a check, so every row needs a function that
    // returns a species.
    const QuadSpecies* (*species)();
    float distance;  // aim point within
    float offset;    // heading: yaw + offset
};
struct VehicleRow {
    const char* label;
    const char* key;
    float distance;  // ahead along the view yaw
    // A plain function pointer, so the table's lambdas must not capture anything. yaw is the raw
    // view yaw; each lambda adds its own offset, a quarter turn for land vehicles and none for
    // boats.
    void (*spawn)(SpawnTarget&, const glm::vec3&, float yaw);
};
struct MapRow {
    const char* label;
    int mapKind;
    bool wave;
    const char* key;
};

// The aim point within d m; the flag is ignored (the fallback point is used).
glm::vec3 aimPoint(SpawnTarget& t, float d) {
    // Starts at the origin so that p has a defined value whatever the call does, since its result
    // is not checked here.
    glm::vec3 p(0.0f);
    t.findPlacementPoint(d, p);
    return p;
}

// d m ahead of the player along the view yaw, at the height of the player's position.
glm::vec3 aheadPoint(SpawnTarget& t, float d) {
    // Yaw 0 looks along +z and a quarter turn along +x. Pitch plays no part, so looking up or down
    // does not change the distance.
    const float yaw = t.viewYaw();
    return t.playerPosition() + d * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
}

template <class Action>
void add(std::vector<SpawnEntry>& list, int category, const char* label, const char* key, bool closes,
         Action&& action) {
    // The reference is valid only until the next entry is appended, as growth may move the
    // vector's storage; it is used up within this call.
    SpawnEntry& e = list.emplace_back();
    e.category = category;
    e.label = tr(label);
    e.action = std::forward<Action>(action);
    e.closesMenu = closes;
    e.thumbKey = key;
}

using T = SpawnTarget;
using P = const glm::vec3&;

// buildCatalogue picks these rows by index: 0 and 1 for people, 2 to 4 for zombies, 5 to 8 for
// enemies. Adding, removing or reordering a row means updating those indices too.
constexpr PersonRow kPeople[] = {
    {0, "Humano", false, false, 0, -1, "human"},
    {0, "Rehen (atado)", false, false, 0, 5, "hostage"},
    {1, "Zombie", true, false, 0, -1, "zombie"},
    {1, "Zombie rapido", true, false, 1, -1, "zombie_runner"},
    {1, "Zombie gordo", true, false, 2, -1, "zombie_bloater"},
    {2, "Soldado armado", false, true, 0, -1, "soldier"},
    {2, "Terrorista", false, false, 0, 2, "terrorist"},
    {2, "Pandillero", false, false, 0, 3, "gang"},
    {2, "Drogon", false, false, 0, 4, "junkie"},
};

// Wild animals, then the farm's (the order only matters within a category).
constexpr AnimalRow kAnimals[] = {
    {4, "Ciervo", "deer", deerSpecies, 12.0f, kQuarterTurn},
    {4, "Conejo", "rabbit", rabbitSpecies, 9.0f, kQuarterTurn},
    {4, "Rata", "rat", ratSpecies, 6.0f, kQuarterTurn},
    {3, "Caballo (E para montar)", "horse", horseSpecies, 6.0f, kQuarterTurn},
    {3, "Vaca", "cow", cowSpecies, 8.0f, kQuarterTurn},
    {3, "Cerdo", "pig", pigSpecies, 8.0f, kQuarterTurn},
    {3, "Oveja", "sheep", sheepSpecies, 12.0f, kQuarterTurn},
    {3, "Gato", "cat", catSpecies, 5.0f, kQuarterTurn},
};
constexpr AnimalRow kFierceAnimals[] = {
    {5, "Jabali", "boar", boarSpecies, 14.0f, kHalfTurn},
    {5, "Oso", "bear", bearSpecies, 16.0f, kHalfTurn},
};

// Cars get a random paint.
constexpr VehicleRow kVehicles[] = {
    {"Auto (E para manejar)", "car_sedan", 5.0f, [](T& t, P p, float y) { t.spawnCar(2, p, y + kQuarterTurn, -1); }},
    {"Jeep", "car_jeep", 5.0f, [](T& t, P p, float y) { t.spawnJeep(p, y + kQuarterTurn, -1); }},
    {"Van (para cargar cuerpos)", "car_van", 6.0f, [](T& t, P p, float y) { t.spawnCar(1, p, y + kQuarterTurn, -1); }},
    {"Camioneta", "car_pickup", 6.0f, [](T& t, P p, float y) { t.spawnCar(3, p, y + kQuarterTurn, -1); }},
    {"Camion de basura (prensa)", "car_garbage", 8.0f,
     [](T& t, P p, float y) { t.spawnCar(4, p, y + kQuarterTurn, -1); }},
    {"Moto", "moto", 3.0f, [](T& t, P p, float y) { t.spawnMotorbike(p, y + kQuarterTurn); }},
    {"Tanque", "tank", 7.0f, [](T& t, P p, float y) { t.spawnTank(p, y + kQuarterTurn); }},
    {"Lancha (E para timonear)", "boat_skiff", 6.0f, [](T& t, P p, float y) { t.spawnBoat(1, p, y); }},
    {"Moto de agua", "boat_jetski", 5.0f, [](T& t, P p, float y) { t.spawnBoat(2, p, y); }},
    {"Balsa", "boat_raft", 5.0f, [](T& t, P p, float y) { t.spawnBoat(0, p, y); }},
    {"Barco pesquero", "boat_trawler", 14.0f, [](T& t, P p, float y) { t.spawnBoat(3, p, y); }},
};
constexpr VehicleRow kUnderwaterAndAir[] = {
    {"Submarino (E para entrar)", "sub", 7.0f, [](T& t, P p, float y) { t.spawnSubmarine(p, y); }},
    {"Hidroavion (E para entrar)", "plane", 12.0f, [](T& t, P p, float y) { t.spawnPlane(0, p, y); }},
};

constexpr MapRow kMaps[] = {
    {"Ciudad", 19, false, "map_metro"},
    {"Bosque procedural", 3, false, "map_forest"},
    {"Demolicion", 5, false, "map_demolition"},
    {"Mapa vacio (pruebas)", 2, false, "map_empty"},
    {"CQB nocturno: oleadas", 1, true, "map_cqb"},
    {"Mision: redada SWAT", 4, false, "map_raid"},
};

// Indexed by template number. The templates run from 1 to 3, so the first slot only keeps the
// numbers aligned.
constexpr const char* kTemplateKeys[] = {"", "tpl_1", "tpl_2", "tpl_3"};

void addPersonRow(std::vector<SpawnEntry>& list, SpawnTarget& t, const PersonRow& r) {
    SpawnMenu::addPerson(list, t, r.category, r.label, r.zombie, r.soldier, r.zombieKind, r.role, r.key);
}

void addAnimals(std::vector<SpawnEntry>& list, SpawnTarget& t, std::span<const AnimalRow> rows) {
    // The action stores the row's address, not a copy. That works because the tables have static
    // storage; rows from a temporary array would leave it dangling.
    for (const AnimalRow& r : rows)
        add(list, r.category, r.label, r.key, false, [&t, row = &r] {
            t.spawnQuadruped(*row->species(), aimPoint(t, row->distance), t.viewYaw() + row->offset);
        });
}

void addVehicles(std::vector<SpawnEntry>& list, SpawnTarget& t, std::span<const VehicleRow> rows) {
    // Category 6 is fixed here because VehicleRow has no category field. These entries close the
    // menu, unlike the animals, which can be placed one after another.
    for (const VehicleRow& r : rows)
        add(list, 6, r.label, r.key, true, [&t, row = &r] { row->spawn(t, aheadPoint(t, row->distance), t.viewYaw()); });
}

}  // namespace

void SpawnMenu::addPerson(std::vector<SpawnEntry>& list, SpawnTarget& t, int category, const char* label, bool zombie,
                          bool soldier, int zombieKind, int role, const char* key) {
    // The four values packed in two ints keep the action free of allocations.
    const int kinds = (zombie ? 1 : 0) | (soldier ? 2 : 0) | (zombieKind << 2);
    // Bit 0 is zombie, bit 1 is soldier and the rest is zombieKind. "Zombie gordo" packs to 1 | (2
    // << 2) = 9, and the action reads back 9 & 1 = 1, 9 & 2 = 0 and 9 >> 2 = 2.
    add(list, category, label, key, false, [&t, kinds, role] {
        const glm::vec3 p = aimPoint(t, 8.0f);
        // Only people placed from the menu wear the outfit chosen in the panel.
        t.setSpawnDressed(true);
        // The dressed flag is shared state on the target, so it is set just before this call and
        // cleared right after, keeping it from reaching later spawns.
        t.spawnPerson((kinds & 1) != 0, p, (kinds & 2) != 0, kinds >> 2, role);
        t.setSpawnDressed(false);
    });
}

void SpawnMenu::addMap(std::vector<SpawnEntry>& list, SpawnTarget& t, const char* label, int mapKind, bool wave,
                       const char* key) {
    // Closes the menu, since the action starts a new game instead of adding something to the
    // current map.
    add(list, kSpawnMapsCategory, label, key, true, [&t, mapKind, wave] { t.newGame(mapKind, wave); });
}

void SpawnMenu::spawnNewModel(SpawnTarget& t, const std::string& name) {
    PropAsset asset;
    // When the model cannot be loaded the click does nothing, and no placement point is looked up.
    if (!t.loadModel(name, asset)) return;
    t.spawnVoxelModel(asset, aimPoint(t, 8.0f));
}

std::vector<SpawnEntry> SpawnMenu::buildCatalogue(SpawnTarget& t, std::span<const std::string> modelNames) {
    std::vector<SpawnEntry> list;
    // The fixed entries add up to 55: 4 people, 4 zombies, 6 enemies, 12 animals, 15 vehicles, 5
    // disasters, 3 templates and 6 maps. A stale number would only cost a reallocation.
    list.reserve(55 + modelNames.size());

    // People.
    addPersonRow(list, t, kPeople[0]);
    addPersonRow(list, t, kPeople[1]);
    add(list, 0, "Equilibrista", "balancer", false,
        [&t] { t.spawnBalancer(aimPoint(t, 8.0f), t.viewYaw() + kHalfTurn); });
    add(list, 0, "Escuadron SWAT (3)", "swat", false, [&t] { t.spawnSwatTeam(t.playerPosition()); });

    // Zombies; the boss only where the aim meets the ground.
    for (int i = 2; i <= 4; ++i) addPersonRow(list, t, kPeople[i]);
    add(list, 1, "Abominacion (jefe)", "abomination", true, [&t] {
        glm::vec3 p(0.0f);
        // Unlike aimPoint, this respects the result, so nothing appears when no placement point is
        // found within 40 m.
        if (t.findPlacementPoint(40.0f, p)) t.spawnAbomination(p);
    });

    // Enemies.
    addPersonRow(list, t, kPeople[5]);
    add(list, 2, "Soldado con escudo", "shielder", false, [&t] {
        glm::vec3 p(0.0f);
        if (t.findPlacementPoint(30.0f, p)) t.spawnShielder(p);
    });
    add(list, 2, "Soldado a caballo", "cavalry", false, [&t] { t.spawnRider(aimPoint(t, 14.0f), -1, 0); });
    for (int i = 6; i <= 8; ++i) addPersonRow(list, t, kPeople[i]);

    // Animals; dogs and wolves turn to the player themselves.
    addAnimals(list, t, kAnimals);
    // Dogs and wolves share one call, told apart by the flag, and appear 8 m ahead of the player
    // whatever the aim's pitch.
    add(list, 5, "Perro de ataque", "dog", false, [&t] { t.spawnDog(aheadPoint(t, 8.0f), false); });
    add(list, 5, "Lobo", "wolf", false, [&t] { t.spawnDog(aheadPoint(t, 8.0f), true); });
    addAnimals(list, t, kFierceAnimals);

    // Vehicles.
    addVehicles(list, t, kVehicles);
    add(list, 6, "Scooter subacuatico", "scooter", true, [&t] { t.setScooterActive(true); });
    addVehicles(list, t, kUnderwaterAndAir);
    add(list, 6, "Carrera (ciudad)", "race", true, [&t] { t.startRace(); });

    // Disasters.
    add(list, 7, "Helicoptero enemigo", "gunship", true, [&t] { t.spawnGunship(); });
    add(list, 7, "Tornado", "tornado", true, [&t] { t.startTornado(); });
    add(list, 7, "Terremoto", "quake", true, [&t] { t.startEarthquake(); });
    add(list, 7, "Meteoritos", "meteors", true, [&t] { t.startMeteorShower(); });
    add(list, 7, "Trituradora", "grinder", true, [&t] {
        glm::vec3 p(0.0f);
        if (t.findPlacementPoint(15.0f, p)) t.spawnShredder(p);
    });

    // Models: the three templates, then the saved models under their own names.
    for (int tpl = 1; tpl <= 3; ++tpl) {
        // tpl is captured by value because the loop variable is gone by the time of the click. The
        // prop is built afresh on each click.
        add(list, kSpawnModelsCategory, propTemplateName(tpl), kTemplateKeys[tpl], false, [&t, tpl] {
            const PropAsset prop = propFromTemplate(tpl, 12);
            t.spawnVoxelModel(prop, aimPoint(t, 8.0f));
        });
    }
    for (const std::string& name : modelNames) {
        SpawnEntry& e = list.emplace_back();
        e.category = kSpawnModelsCategory;
        e.label = name.c_str();
        // Keeps the address of the caller's string, so modelNames must stay alive and must not
        // reallocate while the list is in use. The label skips tr because it is a saved name, not
        // a text of the game.
        e.action = [&t, name = &name] { spawnNewModel(t, *name); };
    }

    // Maps.
    for (const MapRow& r : kMaps) addMap(list, t, r.label, r.mapKind, r.wave, r.key);
    return list;
}
