// The gas station's fires and its tank blast.
//
// Every fuel pump that blows up leaves a station fire that ignites a moment
// later (`objectDamage.pumpFires`, filled by the explosive objects); it lights
// three fire pools around its point. When the station's last pump has blown, the
// next ignition sets off the underground tank once: three blasts in a row and a
// ring of six more fires. Runs once per frame from the frame update. The station
// is the urban block's (`scenario.stationPosition`, `scenario.fuelPumpsPlaced`);
// other maps have no pumps and never blast.
#include <algorithm>
#include <cmath>

#include "voxel/Random.h"
#include "world/World.h"

void World::updatePumpFires(float h) {
    std::vector<PumpFire>& fires = objectDamage.pumpFires;
    uint64_t& state = rng();
    for (size_t i = 0; i < fires.size();) {
        fires[i].delay -= h;
        if (fires[i].delay > 0.0f) {
            ++i;
            continue;
        }
        const glm::vec3 p = fires[i].position;
        fires[i] = fires.back();
        fires.pop_back();

        breakMolotov(p);
        for (int k = 0; k < 2; ++k) {
            const float dz = rngRange(state, -1.5f, 1.5f);
            const float dx = rngRange(state, -1.5f, 1.5f);
            breakMolotov(p + glm::vec3(dx, 0.0f, dz));
        }

        // The tank goes up once, at the first ignition that finds every pump blown.
        const int pumps = scenario.fuelPumpsPlaced;
        if (pumps <= 0 || objectDamage.pumpsBlown != pumps) continue;
        objectDamage.pumpsBlown = pumps + 1;
        const glm::vec3 t = scenario.stationPosition;
        queueExplosion(t + glm::vec3(0.0f, 0.3f, 0.0f), 1.3f, 3.2f);
        queueExplosion(t + glm::vec3(3.0f, 0.3f, 1.0f), 1.6f, 1.6f);
        queueExplosion(t + glm::vec3(-3.0f, 0.3f, -1.0f), 1.8f, 1.6f);
        for (int j = 0; j < 6; ++j) {
            const float a = 1.047f * float(j);
            fires.push_back(PumpFire{t + glm::vec3(4.0f * std::cos(a), 0.0f, 4.0f * std::sin(a)), 1.5f + 0.1f * float(j)});
        }
        showMessage("¡VA A EXPLOTAR EL TANQUE!", glm::vec3(1.0f, 0.5f, 0.1f), 1.2f);
        addStat("estaciones_voladas", nullptr);
    }
}

int World::fuelPumpsLeft() const { return std::max(0, scenario.fuelPumpsPlaced - objectDamage.pumpsBlown); }
