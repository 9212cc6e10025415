// Inline scripts of the water: the forest lake measured, filmed, blasted and
// walked under, then blood pools on the empty map; people swimming in the lake.
#include "app/scripts/water_scripts.h"

#include <array>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// The lake the script films: lake 0, or the middle of the water grid without lakes.
struct LakeView {
    // A ground position: x is world x and y holds world z, so height has to come from the water
    // level.
    glm::vec2 centre{0.0f};
    // Not the shoreline but a shorter length that scales the camera's distance: a lake of radius
    // 12.5 gives 10.
    float radius = 0.0f;
};

LakeView lakeView(const Water& water) {
    LakeView v;
    if (water.lakes.empty()) {
        v.centre = {0.5f * (water.minX + water.maxX), 0.5f * (water.minZ + water.maxZ)};
        v.radius = (water.maxX - water.minX) / 3.75f;
    } else {
        v.centre = {water.lakes[0].x, water.lakes[0].z};
        v.radius = water.lakes[0].radius / 1.25f;
    }
    return v;
}

int wetCells(const Water& water) {
    int n = 0;
    for (uint8_t cell : water.waterCells) n += cell != 0 ? 1 : 0;
    return n;
}

}  // namespace

// Runs once per frame and returns true when finished; the statics carry the clock, the picture
// stage and the origin of the second half between calls. Up to 15.5 s everything is placed from
// the lake's centre and level, afterwards from Q.
bool waterScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static glm::vec3 Q{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    const Water& water = world.water;
    const float L = water.level;
    const LakeView lake = lakeView(water);
    const glm::vec2 c = lake.centre;
    const float r = lake.radius;

    if (crossed(0.3)) {
        std::printf("lago: activo=%d centro (%.1f, %.1f) radio %.1f nivel %.2f, %d celdas de agua, prof. centro %.2f\n",
                    water.active ? 1 : 0, c.x, c.y, r, L, wetCells(water), world.waterDepthAt(c.x, c.y));
    }
    // Set again on each frame until 12 s, from a corner 1.1 r away on both axes, about 1.56 r from
    // the centre.
    if (elapsed < 12.0) world.setFixedCamera(true, {c.x + 1.1f * r, L + 2.4f, c.y + 1.1f * r}, {c.x, L - 0.3f, c.y});
    if (crossed(0.8)) {
        for (int i = 0; i < 5; ++i) {
            // The row runs along x from -1.8 to +1.8 m about the centre, with every second person
            // 0.8 m further along z.
            world.spawnPerson(false, glm::vec3(c.x + 0.9f * float(i - 2), L + 0.1f, c.y + 0.8f * float(i % 2)), false, 0, -1);
        }
    }
    if (crossed(1.5)) world.explode({c.x, L + 0.3f, c.y + 0.4f}, 1.0f, true, 1.0f);
    if (crossed(8.0)) {
        world.lookAtPoint({c.x - 1.0f, L, c.y + 1.5f});
        world.fireWeaponAs(2);  // the rifle
    }
    if (crossed(12.0)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        // The level minus the depth is the lake bed, so the player starts 5 cm above it: with
        // level 0 and depth 3, at y = -2.95. The depth is taken at the same offset point as the
        // placement, because the bed may differ at the centre.
        const float d = world.waterDepthAt(c.x + 0.6f, c.y + 0.6f);
        world.placePlayerLookingAt({c.x + 0.6f, L - d + 0.05f, c.y + 0.6f}, {c.x + 5.0f, L - 0.5f, c.y + 0.6f});
    }
    // Two readings 2.6 s apart, so the air left can be compared while the player stays below.
    if (crossed(12.4) || crossed(15.0)) {
        std::printf("t=%.1f bajo el agua=%d aire=%.2f ojo y=%.2f nivel %.2f\n", elapsed, world.isUnderwater() ? 1 : 0,
                    world.airLeft(), world.cameraEye().y, L);
    }
    if (crossed(15.5)) {
        world.newGame(2, false);
        // Read after newGame, since the blood scene must be built around the player's place on the
        // new map.
        Q = world.playerPosition();
        for (int i = 0; i < 3; ++i) world.spawnPerson(false, Q + glm::vec3(-1.2f + 1.2f * float(i), 0.0f, -3.5f), false, 0, -1);
    }
    // Has to follow the block above: in the frame that crosses 15.5 s, Q would otherwise still be
    // the zero vector.
    if (elapsed >= 15.5) world.setFixedCamera(true, Q + glm::vec3(2.2f, 2.0f, -1.0f), Q + glm::vec3(0.0f, 0.0f, -3.8f));
    if (crossed(16.2)) world.explode(Q + glm::vec3(0.0f, 0.4f, -3.2f), 0.7f, false, 1.0f);
    if (crossed(18.0) || crossed(21.0) || crossed(25.0)) {
        std::printf("t=%.0f charcos: %d celdas, %.1f litros\n", elapsed, world.bloodPoolCount(), world.bloodLitres());
    }
    // Several times trail an event closely: 1.65 the blast at 1.5, 8.05 the rifle shot at 8, 12.2
    // the dive at 12. The last one must stay below the 25.5 s at which the script ends.
    static constexpr std::array<double, 11> kShots = {1, 1.65, 3, 6, 8.05, 11.5, 12.2, 14.5, 17, 20, 25};
    stagedCapture(ctx, stages, elapsed, kShots, "/water");
    return elapsed > 25.5;
}

// A civilian and a zombie put 2.5 m under the forest lake's level at its middle,
// watched from the shore; how each swims is printed four times.
bool swimScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> civilian;
    static Ref<Person> zombie;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/swim", shots, Invulnerable::Yes);

    const Water& water = world.water;
    const float L = water.level;
    // The deepest of the forest's lakes: the middle of the water's bounds can
    // fall on the shallows between two of them.
    glm::vec2 c(0.5f * (water.minX + water.maxX), 0.5f * (water.minZ + water.maxZ));
    float w = (water.maxX - water.minX) / 3.75f;
    // Below any real depth, so even a lake measuring 0 replaces the fallback centre. On equal
    // depths the earlier lake stays chosen.
    float deepest = -1.0f;
    for (const Lake& lake : water.lakes) {
        const float depth = world.waterDepthAt(lake.x, lake.z);
        if (depth <= deepest) continue;
        deepest = depth;
        c = glm::vec2(lake.x, lake.z);
        // Camera scale for the chosen lake: radius 20 gives 10.6, which puts the eye 12.7 m away
        // on each axis.
        w = 0.53f * lake.radius;
    }

    if (elapsed < 13.0) world.setFixedCamera(true, {c.x + 1.2f * w, L + 3.0f, c.y + 1.2f * w}, {c.x, L - 0.3f, c.y});
    if (crossed(0.5)) {
        // The references are static because the readings come seconds later, in other frames.
        civilian = spawnHeldPerson(world, false, glm::vec3(c.x, L - 2.5f, c.y), false);
        zombie = spawnHeldPerson(world, true, glm::vec3(c.x + 1.5f, L - 2.5f, c.y + 1.0f), false);
        std::printf("nado: lago activo=%d nivel %.2f prof. centro %.2f\n", water.active ? 1 : 0, L,
                    world.waterDepthAt(c.x, c.y));
    }
    for (const double t : {2.0, 5.0, 9.0, 12.5}) {
        if (!crossed(t)) continue;
        const std::array<std::pair<const Ref<Person>*, const char*>, 2> held = {{{&civilian, "civil"}, {&zombie, "zombie"}}};
        for (const auto& [ref, name] : held) {
            // Someone no longer held gets no line in this reading, and the pointer below is taken
            // only after this check.
            if (!holdsPerson(world, *ref)) continue;
            const Person* person = ref->get();
            const glm::vec3 Q = world.personPosition(person);
            // The feet's depth is level minus height, so it starts near 2.5, shrinks as the person
            // rises and turns negative above the surface.
            std::printf("nado t=%.0f %s: nadando=%d pies %.2f bajo el agua, prof. %.2f, a %.1f m del centro "
                        "(bloqueado=%d vel=%.2f parado=%d vivo=%d)\n",
                        t, name, world.personSwimming(person) ? 1 : 0, L - Q.y, world.waterDepthAt(Q.x, Q.z),
                        glm::length(glm::vec2(Q.x, Q.z) - c), world.personBlocked(person) ? 1 : 0,
                        world.personSpeed(person), world.personStanding(person) ? 1 : 0,
                        world.isPersonAlive(person) ? 1 : 0);
        }
    }
    if (crossed(2.5) || crossed(9.5)) shot();
    return elapsed > 13.0;
}
