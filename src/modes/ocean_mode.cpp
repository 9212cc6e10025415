// The open-sea hunt: the hints on the way down, the HUD line, the end and the
// results.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/localization.h"
#include "modes/HuntMode.h"
#include "modes/OceanMode.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "world/World.h"

namespace {

constexpr glm::vec3 kHintColour{0.6f, 1.0f, 0.85f};

// Sums over all submarines in the list; empty entries are skipped.
int harpoonsStuck(World& world) {
    int stuck = 0;
    for (const auto& sub : submarineState(world).list)
        if (sub) stuck += sub->harpoonsStuck;
    return stuck;
}

const char* endingWord(OceanEnding ending) {
    switch (ending) {
        case OceanEnding::Swallowed: return "tragado";
        case OceanEnding::HullGaveWay: return "casco";
        case OceanEnding::Drowned: break;
    }
    // Drowned leaves the switch and ends here, so the function returns a word for any value.
    return "ahogado";
}

}  // namespace

// Being swallowed takes precedence over a lost hull; drowning is what remains when neither
// happened.
OceanEnding oceanEnding(bool swallowed, bool hullGaveWay) {
    if (swallowed) return OceanEnding::Swallowed;
    return hullGaveWay ? OceanEnding::HullGaveWay : OceanEnding::Drowned;
}

// Depth of the eye below the water level, never negative: level 0 with the eye at y = -12 gives
// 12. Without open sea it is 0.
float oceanEyeDepth(const World& world) {
    if (!world.water.openSea) return 0.0f;
    return std::max(world.water.level - world.eyePosition().y, 0.0f);
}

// Assigning a fresh object resets timers, hint stage and ending together. It has to come before
// boarding.
void OceanMode::setup(World& world) {
    *this = OceanMode();
    boardSubmarine(world, 0);
}

void OceanMode::update(World& world, float dt) {
    // Once over, only endTimer advances; huntTime and maxDepth keep the values the results show.
    if (over) {
        endTimer += dt;
        return;
    }
    const Leviathan& monster = leviathanState(world);
    huntTime += dt;
    maxDepth = std::max(maxDepth, oceanEyeDepth(world));
    // Hints appear in stage order, at most one stage per frame. The deeper two test the greatest
    // depth reached, so coming back up doesn't cancel them, and while the monster hunts they wait
    // without being skipped.
    if (hintStage == 0 && huntTime > 1.5f) {
        hintStage = 1;
        world.showMessage("CAZÁ AL LEVIATÁN", glm::vec3(1.0f, 0.82f, 0.3f), 1.2f);
        world.showMessage("Está en el fondo. Bajá a buscarlo.", glm::vec3(0.9f), 0.6f);
    } else if (hintStage == 1 && maxDepth > 35.0f && !monster.hunting) {
        hintStage = 2;
        world.showMessage("NADA EN EL SONAR. SEGUÍ BAJANDO.", kHintColour, 0.6f);
    } else if (hintStage == 2 && maxDepth > 85.0f && !monster.hunting) {
        hintStage = 3;
        world.showMessage("ACÁ ABAJO YA NO LLEGA LA LUZ", kHintColour, 0.6f);
    }
    if (!world.playerDeadOrGodMode()) return;
    over = true;
    // The cause is stored in the frame the hunt ends, because results() runs later and reads these
    // flags instead of the current state.
    swallowed = monster.playerCaught;
    hullGaveWay = !swallowed && submarineState(world).submarineLost;
    std::printf("Mar abierto: termino a los %.0f s (%s), profundidad maxima %.0f m, esquivadas %d\n", huntTime,
                endingWord(oceanEnding(swallowed, hullGaveWay)), maxDepth, monster.dodges);
}

void OceanMode::hudLine(World& world, ModeHud& hud) {
    if (world.playerDeadOrGodMode()) return;
    hud.title = leviathanState(world).hunting ? tr("TE ESTÁ CAZANDO") : tr("OBJETIVO: CAZAR AL LEVIATÁN");
    const float depth = oceanEyeDepth(world);
    // Shown only outside the submarine and more than 0.6 below the surface.
    if (depth > 0.6f && !submarineState(world).boarded) {
        char text[64];
        // The string from huntFormat is used as the format, so it must keep exactly one
        // floating-point conversion.
        std::snprintf(text, sizeof text, huntFormat("PROFUNDIDAD  %.0f m"), depth);
        hud.title += "   \u00b7   ";
        hud.title += text;
    }
}

void OceanMode::results(World& world, Results& out) {
    const Leviathan& monster = leviathanState(world);
    const int stuck = harpoonsStuck(world);
    // Each ending is a way to die, so no hunt counts as won here.
    out.won = false;
    switch (oceanEnding(swallowed, hullGaveWay)) {
        case OceanEnding::Swallowed: out.title = tr("TE TRAGÓ"); break;
        case OceanEnding::HullGaveWay: out.title = tr("EL CASCO CEDIÓ"); break;
        case OceanEnding::Drowned: out.title = tr("TE AHOGASTE"); break;
    }
    out.reason = tr("Mar abierto");
    out.addRow("Tiempo de cacería", huntTime, ResultFormat::Time, true);
    // Rounded down, so 85.9 m is listed as 85.
    out.addRow("Profundidad máxima (m)", std::floor(maxDepth));
    out.addRow("Arpones clavados", stuck);
    out.addRow("Embestidas esquivadas", monster.dodges);
    // A scenario start clears the monster's count but not the harpoons: never below 0.
    out.addRow("Balas que le pegaste", std::max(monster.hits - stuck, 0));
}
