// Scenario tests of wounded and dressed bodies:
// - "--livewoundtest": six soldiers each take one wound and react: the weapon
//   flies out of a hit hand, an arm dangles, a thigh brings a knee down, a
//   throat hit brings the hands to the throat; a broken leg makes a last stand
//   and a comrade drags the wounded away.
// - "--killersposter": three groups of eight dressed people facing the camera
//   under three lights, four pictures each.
#include "selftests/scripts/wound_tests.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "people/BodyHit.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// A held person's flag as the lines print it: -1 when the World no longer has it.
int flagOf(const World& world, const Ref<Person>& person, bool (*read)(const Person&)) {
    // The lookup comes before the read, so a callback is not run on a person the World has
    // dropped. The -1 keeps "gone" apart from a plain "no" (0) in the printed lines.
    return holdsPerson(world, person) ? (read(*person.get()) ? 1 : 0) : -1;
}

// Falls back to the origin when the person or the chest part is missing. That looks like a real
// position, so a caller measuring distances has to check holdsPerson itself, as the 9.5 s step
// does.
glm::vec3 chestOf(const World& world, const Ref<Person>& person) {
    if (!holdsPerson(world, person) || person->parts[2] == nullptr) return glm::vec3(0.0f);
    return world.physics.bodyPosition(person->parts[2]->body);
}

}  // namespace

// Called once a frame and driven by the clock: spawn at 0.5 s, four wounds at 2.0, the broken leg
// at 3.0, then reports up to 11.5. The statics carry the cast and the measurements from one call
// to the next. It returns true when the script is over.
bool liveWoundTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 F{0.0f, 0.0f, 1.0f};
    static std::array<Ref<Person>, 6> people{};
    static glm::vec3 chestBefore{0.0f};
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/livewound", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        const glm::vec3 P0 = world.playerPosition();
        F = groundDirection(world.viewDirection());
        // S is F turned a quarter turn on the ground, so the row stands across the view: F = (0,
        // 0, 1) gives S = (-1, 0, 0).
        const glm::vec3 S(-F.z, 0.0f, F.x);
        for (size_t i = 0; i < people.size(); ++i) {
            // Centres the six on the view line, 9 units ahead: (0 - 2.5) * 2.6 = -6.5 for the
            // first and +6.5 for the last, 2.6 apart. The small lift starts them just above the
            // player's ground height.
            const glm::vec3 at = P0 + 9.0f * F + (float(i) - 2.5f) * 2.6f * S + glm::vec3(0.0f, 0.05f, 0.0f);
            people[i] = Ref<Person>(world.spawnPerson(false, at, true, 0, -1));
            // A spawn may yield nothing; the empty Ref is then left in its slot and the later
            // steps report -1 for it.
            if (people[i]) people[i]->scripted = true;
        }
    }
    // Puts a wound straight into applyHit without firing a weapon, so part and depth are the same
    // in each run. The blow travels along F, away from the player. A person already gone is
    // skipped.
    auto hitPerson = [&](size_t i, int part, int tissue, int bone, bool throat, const glm::vec3& point) {
        if (!holdsPerson(world, people[i])) return;
        BodyHit hit;
        hit.part = part;
        hit.direction = F;
        hit.force = 0.1f;
        hit.tissueVoxels = tissue;
        hit.boneVoxels = bone;
        hit.arteryHit = throat;
        hit.localPoint = point;
        people[i]->applyHit(world, hit);
    };
    const glm::vec3 point(0.02f, 0.0f, 0.02f);
    // The first four are hit in the same frame, so the report 0.4 s later finds their reactions at
    // the same age.
    if (crossed(2.0)) {
        hitPerson(0, 7, 6, 0, false, point);                         // forearm and hand
        hitPerson(1, 4, 8, 0, false, point);                         // upper arm
        hitPerson(2, 8, 3, 0, false, point);                         // thigh
        hitPerson(3, 3, 5, 0, true, glm::vec3(0.02f, 0.0f, 0.0f));  // the throat
    }
    if (crossed(2.4)) {
        // Three outcomes again: -1 for a person gone, 1 while a weapon body exists and some hand
        // still holds it, 0 otherwise. It is worked out apart because it joins two fields.
        const int oneHand = holdsPerson(world, people[1])
                                ? (people[1]->weaponBody != nullptr && people[1]->weaponHand >= 0 ? 1 : 0)
                                : -1;
        std::printf("heridas: mano: armado=%d (el arma salio volando) | brazo: colgando=%d, a una mano=%d | muslo: "
                    "rodilla en tierra=%d | cuello: manos a la garganta=%d\n",
                    flagOf(world, people[0], [](const Person& p) { return p.canUseWeapon(); }),
                    flagOf(world, people[1], [](const Person& p) { return p.armDisabled[0] || p.armDisabled[1]; }),
                    oneHand, flagOf(world, people[2], [](const Person& p) { return p.thighWoundTime > 0.0f; }),
                    flagOf(world, people[3], [](const Person& p) { return p.neckClutchTime >= 0.0f; }));
        shot("heridos");
    }
    if (crossed(3.0)) {
        // The one hit here with bone voxels (3); the four before pass 0 and wound tissue alone.
        hitPerson(4, 8, 8, 3, false, point);  // a broken leg
        // The starting point for the distance printed at 9.5 s. It is taken in the frame of the
        // hit, so that distance also includes the fall, not just the dragging.
        chestBefore = chestOf(world, people[4]);
    }
    // Looks at the hand wound again, three seconds after the hit, to see whether the soldier has
    // armed himself once more and whether that weapon has id 0.
    if (crossed(5.0)) {
        std::printf("heridas: mano: volvio a armarse=%d con pistola=%d\n",
                    flagOf(world, people[0], [](const Person& p) { return p.canUseWeapon(); }),
                    flagOf(world, people[0], [](const Person& p) { return p.weaponId == 0; }));
    }
    // Person 5 is never hit, which leaves him fit to come for person 4. The rescue is read from
    // both ends: the wounded one's rescuer and the healthy one's dragging flag.
    if (crossed(6.5)) {
        std::printf("heridas: pierna rota: ultima resistencia=%d, lo arrastran=%d | el sano arrastrando=%d\n",
                    flagOf(world, people[4], [](const Person& p) { return p.groundFighting; }),
                    flagOf(world, people[4], [](const Person& p) { return static_cast<bool>(p.rescuer); }),
                    flagOf(world, people[5], [](const Person& p) { return p.dragging; }));
        shot("ultima_resistencia");
    }
    if (crossed(9.5)) {
        // Counts over all six, since a rescuer other than person 5 may have taken over by now.
        int dragging = 0;
        for (const Ref<Person>& p : people) dragging += holdsPerson(world, p) && p->dragging ? 1 : 0;
        // A length cannot be negative, so -1 marks a person gone. Without the check chestOf would
        // return the origin and the figure would be the distance from there.
        const float moved = holdsPerson(world, people[4]) ? glm::length(chestOf(world, people[4]) - chestBefore) : -1.0f;
        std::printf("heridas: arrastrando ahora=%d, el herido se movio %.1f m, sigue vivo=%d\n", dragging, moved,
                    flagOf(world, people[4], [](const Person& p) { return p.isAlive(); }));
        shot("rescate");
    }
    // The throat wound gets the longest wait, 9.5 s from its hit, so that a slow outcome can show.
    if (crossed(11.5)) {
        std::printf("heridas: cuello: sigue de pie=%d, inconsciente=%d, vivo=%d\n",
                    flagOf(world, people[3], [](const Person& p) { return p.isStanding(); }),
                    flagOf(world, people[3], [](const Person& p) { return p.unconscious; }),
                    flagOf(world, people[3], [](const Person& p) { return p.isAlive(); }));
    }
    // Ends a little after the last step at 11.5 s; a step added later than 11.8 would need this
    // raised too.
    return elapsed > 11.8;
}

namespace {

// One lighting set-up of the poster. The name goes into both the printed line and the picture file
// names, so two scenes sharing a name would share files.
struct PosterScene {
    const char* name;
    int preset;
    float fog;  // -1 keeps the preset's
};
// The first two use the same preset and differ in fog alone: 0.0 is a real override that clears
// it, 0.3 thickens it. The third passes -1 and takes preset 4 as it is.
constexpr std::array<PosterScene, 3> kPosterScenes = {{{"atardecer", 6, 0.0f}, {"atardecer_niebla", 6, 0.3f}, {"niebla", 4, -1.0f}}};

// Sixteen values each, in the profile's order ("pSkin" .. "pBoots").
constexpr std::array<std::array<int, kOutfitValues>, 8> kPosterOutfits = {{
    {1, 0, 3, 1, 0, 0, 3, 7, 0, 3, 0, 0, 0, 3, 2, 1},
    {2, 0, 14, 14, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0},
    {1, 1, 15, 15, 0, 0, 0, 9, 0, 5, 0, 0, 0, 3, 0, 1},
    {0, 5, 3, 3, 3, 3, 0, 0, 5, 8, 0, 0, 0, 0, 1, 0},
    {3, 1, 4, 4, 12, 0, 12, 10, 0, 9, 0, 0, 0, 1, 0, 1},
    {0, 0, 7, 0, 0, 15, 0, 12, 0, 1, 3, 0, 0, 1, 1, 0},
    {2, 0, 15, 0, 0, 0, 0, 11, 0, 6, 0, 0, 0, 0, 1, 1},
    {1, 0, 0, 0, 0, 0, 0, 8, 0, 7, 0, 0, 0, 1, 1, 0},
}};

}  // namespace

// Gives each scene a slot of 6 s: people and light at 0.5 s into it, pictures at 2.5, 3.5, 4.5 and
// 5.5. Scene 1 therefore spawns at 6.5 s and ends its pictures at 11.5. The group is kept in a
// static so the check at the end of the slot can find those spawned at its start.
bool killersPosterTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static glm::vec3 P0{0.0f};
    static glm::vec3 F{0.0f, 0.0f, 1.0f};
    static std::vector<Ref<Person>> group;  // the scene's eight
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;
    world.selfTest.hudHidden = true;

    // Must come before the first scene at 0.5 s, because all three places are laid out from P0 and
    // F. They are stored once, so moving the camera later does not shift the layout.
    if (crossed(0.2)) {
        P0 = world.playerPosition();
        F = groundDirection(world.viewDirection());
    }
    // The sideways direction of the rows: F = (0, 0, 1) gives L = (1, 0, 0).
    const glm::vec3 L(F.z, 0.0f, -F.x);
    for (size_t i = 0; i < kPosterScenes.size(); ++i) {
        const PosterScene& scene = kPosterScenes[i];
        // The groups stand 8, 17 and 26 units ahead of P0. With the camera 6.6 nearer, the second
        // one sits at 10.4, past the first group at 8, so people left from an earlier scene are
        // behind the view.
        const glm::vec3 G = P0 + (9.0f * float(i) + 8.0f) * F;
        const glm::vec3 camera = G - 6.6f * F;
        if (crossed(6.0 * double(i) + 0.5)) {
            Environment& env = world.scenario.environment;
            env.applyPreset(scene.preset);
            // Comes after applyPreset so that the scene's own fog has the last word.
            if (scene.fog >= 0.0f) env.fog = scene.fog;
            for (size_t j = 0; j < kPosterOutfits.size(); ++j) {
                const Outfit outfit = outfitFromValues(kPosterOutfits[j]);
                world.setSpawnOutfit(2, &outfit, true);
                // Raised just around the spawn, so the outfit is meant for this person and not for
                // others the World may create. The outfit is a local of this pass, and its person
                // is spawned before it goes out of scope.
                world.people.outfitForSpawns = true;
                // Eight places 0.92 apart, centred on G: from -3.22 to +3.22.
                world.spawnPerson(false, G + (float(j) - 3.5f) * 0.92f * L, false, 0, -1);
                world.people.outfitForSpawns = false;
            }
            // Withdraws the spawn outfit; the ones passed by pointer in the loop no longer exist.
            world.setSpawnOutfit(0, nullptr, false);
            // The newest eight turn to face the camera's spot.
            std::vector<PersonPtr>& list = world.people.list;
            group.clear();
            // The sizes are unsigned, so with fewer than eight people the subtraction would wrap
            // to a huge index; the test starts at 0 instead. It relies on new people being at the
            // end of the list.
            for (size_t k = list.size() > 8 ? list.size() - 8 : 0; k < list.size(); ++k) {
                list[k]->hasLookPoint = true;
                list[k]->lookPoint = glm::vec2(camera.x, camera.z);
                group.emplace_back(list[k].get());
            }
            world.setFixedCamera(true, camera + glm::vec3(0.0f, 0.7f, 0.0f), G + glm::vec3(0.0f, 1.15f, 0.0f));
        }
        // Falls in the same frame as the fourth picture (2.5 + 3 = 5.5) and runs before its
        // capture.
        if (crossed(6.0 * double(i) + 5.5)) {
            // The group as the last picture finds it: on its feet, turned to the camera.
            int standing = 0, facing = 0;
            for (const Ref<Person>& p : group) {
                if (!holdsPerson(world, p)) continue;
                standing += p->isAlive() && p->isStanding() ? 1 : 0;
                const glm::vec3 toCamera = groundDirection(camera - p->position);
                // Yaw 0 looks along +z. A dot product above 0.9 allows about 25 degrees off the
                // camera. This is counted apart from standing, so someone lying down can still
                // count as facing.
                facing += glm::dot(glm::vec3(std::sin(p->yaw), 0.0f, std::cos(p->yaw)), toCamera) > 0.9f ? 1 : 0;
            }
            const Environment& env = world.scenario.environment;
            std::printf("asesinos %s: gente=%d de pie=%d mirando a la camara=%d niebla=%.2f dia=%.2f\n", scene.name,
                        int(group.size()), standing, facing, double(env.fog), double(env.daylight()));
        }
        for (int n = 0; n < 4; ++n) {
            if (crossed(6.0 * double(i) + 2.5 + double(n)))
                captureFrame(ctx, "/asesinos_" + std::string(scene.name) + "_" + std::to_string(n) + ".bmp");
        }
    }
    // The last picture is at 12 + 5.5 = 17.5 s, which leaves about a second before the end.
    return elapsed > 18.6;
}
