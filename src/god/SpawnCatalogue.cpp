// The spawn menu's catalogue: the fixed table of entries, the prop templates
// and the saved models, each with its action on a SpawnTarget.
#include <cmath>
#include <string>

#include "animals/AnimalKinds.h"
#include "app/localization.h"
#include "god/SpawnMenu.h"
#include "voxel/PropAsset.h"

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
constexpr float kHalfTurn = 3.1416f;

// The aim point within d m; the flag is ignored (the fallback point is used).
glm::vec3 aimPoint(SpawnTarget& t, float d) {
    glm::vec3 p(0.0f);
    t.findPlacementPoint(d, p);
    return p;
}

// d m ahead of the player along the view yaw, at the height of the player's position.
glm::vec3 aheadPoint(SpawnTarget& t, float d) {
    const float yaw = t.viewYaw();
    return t.playerPosition() + d * glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw));
}

void add(std::vector<SpawnEntry>& list, int category, const char* label, const char* key, bool closes,
         std::function<void()> action) {
    SpawnEntry e;
    e.category = category;
    e.label = tr(label);
    e.action = std::move(action);
    e.closesMenu = closes;
    e.thumbKey = key;
    list.push_back(std::move(e));
}

// An animal of the species at the aim point within d m, facing yaw + offset.
void addAnimal(std::vector<SpawnEntry>& list, SpawnTarget& t, int category, const char* label, const char* key,
               const QuadSpecies* (*species)(), float d, float offset) {
    add(list, category, label, key, false, [&t, species, d, offset] {
        t.spawnQuadruped(*species(), aimPoint(t, d), t.viewYaw() + offset);
    });
}

// A vehicle d m ahead along the view yaw, facing across it.
void addVehicle(std::vector<SpawnEntry>& list, SpawnTarget& t, const char* label, const char* key, float d,
                void (*spawn)(SpawnTarget&, const glm::vec3&, float)) {
    add(list, 6, label, key, true, [&t, d, spawn] { spawn(t, aheadPoint(t, d), t.viewYaw()); });
}

}  // namespace

void SpawnMenu::addPerson(std::vector<SpawnEntry>& list, SpawnTarget& t, int category, const char* label, bool zombie,
                          bool soldier, int zombieKind, int role, const char* key) {
    add(list, category, label, key, false, [&t, zombie, soldier, zombieKind, role] {
        const glm::vec3 p = aimPoint(t, 8.0f);
        // Only people placed from the menu wear the outfit chosen in the panel.
        t.setSpawnDressed(true);
        t.spawnPerson(zombie, p, soldier, zombieKind, role);
        t.setSpawnDressed(false);
    });
}

void SpawnMenu::addMap(std::vector<SpawnEntry>& list, SpawnTarget& t, const char* label, int mapKind, bool wave,
                       const char* key) {
    add(list, kSpawnMapsCategory, label, key, true, [&t, mapKind, wave] { t.newGame(mapKind, wave); });
}

void SpawnMenu::spawnNewModel(SpawnTarget& t, const std::string& modelsDir, const std::string& name) {
    PropAsset asset;
    if (!loadPropAsset(propModelPath(modelsDir, name), asset)) return;
    t.spawnVoxelModel(asset, aimPoint(t, 8.0f));
}

std::vector<SpawnEntry> SpawnMenu::buildCatalogue(SpawnTarget& t, std::span<const std::string> modelNames,
                                                  const std::string& modelsDir) {
    std::vector<SpawnEntry> list;
    list.reserve(56 + modelNames.size());

    // People.
    addPerson(list, t, 0, "Humano", false, false, 0, -1, "human");
    addPerson(list, t, 0, "Rehen (atado)", false, false, 0, 5, "hostage");
    add(list, 0, "Equilibrista", "balancer", false,
        [&t] { t.spawnBalancer(aimPoint(t, 8.0f), t.viewYaw() + kHalfTurn); });
    add(list, 0, "Escuadron SWAT (3)", "swat", false, [&t] { t.spawnSwatTeam(t.playerPosition()); });

    // Zombies.
    addPerson(list, t, 1, "Zombie", true, false, 0, -1, "zombie");
    addPerson(list, t, 1, "Zombie rapido", true, false, 1, -1, "zombie_runner");
    addPerson(list, t, 1, "Zombie gordo", true, false, 2, -1, "zombie_bloater");
    add(list, 1, "Abominacion (jefe)", "abomination", true, [&t] {
        glm::vec3 p(0.0f);
        if (t.findPlacementPoint(40.0f, p)) t.spawnAbomination(p);
    });

    // Enemies.
    addPerson(list, t, 2, "Soldado armado", false, true, 0, -1, "soldier");
    add(list, 2, "Soldado con escudo", "shielder", false, [&t] {
        glm::vec3 p(0.0f);
        if (t.findPlacementPoint(30.0f, p)) t.spawnShielder(p);
    });
    add(list, 2, "Soldado a caballo", "cavalry", false, [&t] { t.spawnRider(aimPoint(t, 14.0f), -1, 0); });
    addPerson(list, t, 2, "Terrorista", false, false, 0, 2, "terrorist");
    addPerson(list, t, 2, "Pandillero", false, false, 0, 3, "gang");
    addPerson(list, t, 2, "Drogon", false, false, 0, 4, "junkie");

    // Wild animals, then the farm's (the order only matters within a category).
    addAnimal(list, t, 4, "Ciervo", "deer", deerSpecies, 12.0f, kQuarterTurn);
    addAnimal(list, t, 4, "Conejo", "rabbit", rabbitSpecies, 9.0f, kQuarterTurn);
    addAnimal(list, t, 4, "Rata", "rat", ratSpecies, 6.0f, kQuarterTurn);
    addAnimal(list, t, 3, "Caballo (E para montar)", "horse", horseSpecies, 6.0f, kQuarterTurn);
    addAnimal(list, t, 3, "Vaca", "cow", cowSpecies, 8.0f, kQuarterTurn);
    addAnimal(list, t, 3, "Cerdo", "pig", pigSpecies, 8.0f, kQuarterTurn);
    addAnimal(list, t, 3, "Oveja", "sheep", sheepSpecies, 12.0f, kQuarterTurn);
    addAnimal(list, t, 3, "Gato", "cat", catSpecies, 5.0f, kQuarterTurn);

    // Fierce animals: dogs and wolves turn to the player themselves.
    add(list, 5, "Perro de ataque", "dog", false, [&t] { t.spawnDog(aheadPoint(t, 8.0f), false); });
    add(list, 5, "Lobo", "wolf", false, [&t] { t.spawnDog(aheadPoint(t, 8.0f), true); });
    addAnimal(list, t, 5, "Jabali", "boar", boarSpecies, 14.0f, kHalfTurn);
    addAnimal(list, t, 5, "Oso", "bear", bearSpecies, 16.0f, kHalfTurn);

    // Vehicles (cars get a random paint).
    using V = SpawnTarget;
    addVehicle(list, t, "Auto (E para manejar)", "car_sedan", 5.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnCar(2, p, y + kQuarterTurn, -1); });
    addVehicle(list, t, "Jeep", "car_jeep", 5.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnJeep(p, y + kQuarterTurn, -1); });
    addVehicle(list, t, "Van (para cargar cuerpos)", "car_van", 6.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnCar(1, p, y + kQuarterTurn, -1); });
    addVehicle(list, t, "Camioneta", "car_pickup", 6.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnCar(3, p, y + kQuarterTurn, -1); });
    addVehicle(list, t, "Camion de basura (prensa)", "car_garbage", 8.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnCar(4, p, y + kQuarterTurn, -1); });
    addVehicle(list, t, "Moto", "moto", 3.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnMotorbike(p, y + kQuarterTurn); });
    addVehicle(list, t, "Tanque", "tank", 7.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnTank(p, y + kQuarterTurn); });
    addVehicle(list, t, "Lancha (E para timonear)", "boat_skiff", 6.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnBoat(1, p, y); });
    addVehicle(list, t, "Moto de agua", "boat_jetski", 5.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnBoat(2, p, y); });
    addVehicle(list, t, "Balsa", "boat_raft", 5.0f, [](V& v, const glm::vec3& p, float y) { v.spawnBoat(0, p, y); });
    addVehicle(list, t, "Barco pesquero", "boat_trawler", 14.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnBoat(3, p, y); });
    add(list, 6, "Scooter subacuatico", "scooter", true, [&t] { t.setScooterActive(true); });
    addVehicle(list, t, "Submarino (E para entrar)", "sub", 7.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnSubmarine(p, y); });
    addVehicle(list, t, "Hidroavion (E para entrar)", "plane", 12.0f,
               [](V& v, const glm::vec3& p, float y) { v.spawnPlane(0, p, y); });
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
        const std::string key = "tpl_" + std::to_string(tpl);
        add(list, kSpawnModelsCategory, propTemplateName(tpl), key.c_str(), false, [&t, tpl] {
            const PropAsset prop = propFromTemplate(tpl, 12);
            t.spawnVoxelModel(prop, aimPoint(t, 8.0f));
        });
    }
    for (const std::string& name : modelNames) {
        SpawnEntry e;
        e.category = kSpawnModelsCategory;
        e.label = name;
        e.action = [&t, &modelsDir, name] { spawnNewModel(t, modelsDir, name); };
        list.push_back(std::move(e));
    }

    // Maps.
    addMap(list, t, "Ciudad", 19, false, "map_metro");
    addMap(list, t, "Bosque procedural", 3, false, "map_forest");
    addMap(list, t, "Demolicion", 5, false, "map_demolition");
    addMap(list, t, "Mapa vacio (pruebas)", 2, false, "map_empty");
    addMap(list, t, "CQB nocturno: oleadas", 1, true, "map_cqb");
    addMap(list, t, "Mision: redada SWAT", 4, false, "map_raid");
    return list;
}
