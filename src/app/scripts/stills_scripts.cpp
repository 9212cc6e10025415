// Inline scripts of pictures and measures: the key-art stills through photo
// mode's camera, photo mode itself (its filters, a saved photo and the photo
// folder), the demolition house taken apart while its structure is measured, and
// the soak run that shoots a civilian with several weapons while it prints the
// frame rate and the World's counts.
#include "app/scripts/stills_scripts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

#include "app/app_state.h"
#include "app/shell_state.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/hud/HudState.h"
#include "world/World.h"

namespace {

constexpr int kHeadPart = 3;
constexpr int kChestPart = 2;

void requestStill(App& app, const std::string& outDir, const char* name, int width, int height) {
    app.shell.stillPath = outDir + name;
    app.shell.stillWidth = width;
    app.shell.stillHeight = height;
}

// Every ".png" entry of the photo folder with its size; the count.
int listPhotos(const char* folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    int count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".png") continue;
        std::error_code sizeError;
        const auto bytes = fs::file_size(it->path(), sizeError);
        std::printf("png: %s (%lld bytes)\n", it->path().string().c_str(),
                    sizeError ? -1LL : static_cast<long long>(bytes));
        ++count;
    }
    return count;
}

}  // namespace

// A soldier in the foreground, three zombies and a blast behind him, frozen in
// photo mode and written as two large stills, landscape and portrait.
bool keyArtScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static glm::vec3 P{0.0f};
    static glm::vec3 F{0.0f, 0.0f, 1.0f};
    static glm::vec3 S{-1.0f, 0.0f, 0.0f};
    static Ref<Person> hero;
    static std::array<Ref<Person>, 3> zombies{};
    ScenarioContext& ctx = frame.scenario;
    App& app = *frame.app;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;

    if (crossed(0.3)) {
        P = world.playerPosition();
        F = groundDirection(world.viewDirection());
        S = glm::vec3(-F.z, 0.0f, F.x);
        hero = spawnHeldPerson(world, false, P + F * 2.6f + S * 0.45f, true);
        zombies[0] = spawnHeldPerson(world, true, P + F * 9.0f - S * 1.8f, false);
        zombies[1] = spawnHeldPerson(world, true, P + F * 9.8f - S * 0.6f, false);
        zombies[2] = spawnHeldPerson(world, true, P + F * 8.6f - S * 3.0f, false);
    }
    if (crossed(1.45)) {
        for (const Ref<Person>& z : zombies) {
            if (!holdsPerson(world, z)) continue;
            world.explode(world.bodyPartPosition(z.get(), kChestPart), 1.6f, true, 1.0f);
            break;
        }
    }
    PhotoMode& photo = *app.photoMode;
    if (crossed(1.58)) {
        enterPhotoMode(app);
        photo.panelShown = false;
        photo.timeSpeed = 0.0f;
        photo.grain = 0.0f;
        photo.vignette = 0.45f;
        photo.contrast = 1.08f;
        photo.saturation = 1.1f;
    }
    const glm::vec3 H =
        holdsPerson(world, hero) ? world.bodyPartPosition(hero.get(), kHeadPart) : P + F * 2.6f + glm::vec3(0.0f, 1.6f, 0.0f);
    if (elapsed >= 1.58 && elapsed < 2.2) {
        aimPhotoCamera(photo, P + F * 0.7f + glm::vec3(0.0f, 1.35f, 0.0f) - S * 0.35f,
                       H - S * 0.9f + glm::vec3(0.0f, -0.05f, 0.0f), 42.0f);
    } else if (elapsed >= 2.2) {
        aimPhotoCamera(photo, P + F * 0.7f + glm::vec3(0.0f, 1.2f, 0.0f), H + F * 2.0f - S * 0.4f + glm::vec3(0.0f, 0.1f, 0.0f),
                       52.0f);
    }
    if (crossed(1.9)) requestStill(app, *ctx.outDir, "/keyart_h.png", 3840, 2160);
    if (crossed(2.5)) requestStill(app, *ctx.outDir, "/keyart_v.png", 2244, 2688);
    return elapsed > 2.8;
}

// Photo mode over four zombies hit by a grenade: one picture per filter with the
// photo panel, then a saved photo, its message and the listing of the photo folder.
bool photoScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static bool anchored = false;
    static glm::vec3 P{0.0f};
    static StageTimeline stages;
    ScenarioContext& ctx = frame.scenario;
    App& app = *frame.app;
    World& world = *ctx.world;
    PhotoMode& photo = *app.photoMode;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;

    if (!anchored) {
        anchored = true;
        P = world.playerPosition();
    }
    if (crossed(0.3)) {
        for (int i = 0; i < 4; ++i) world.spawnPerson(true, P + glm::vec3(-1.5f + float(i), 0.0f, -7.0f), false, 0, -1);
        world.lookAtPoint(P + glm::vec3(0.0f, -0.4f, -7.0f));
    }
    if (crossed(1.2)) world.fireWeaponAs(4);  // the grenade launcher
    if (crossed(1.75)) {
        enterPhotoMode(app);
        aimPhotoCamera(photo, P + glm::vec3(5.0f, 1.2f, -4.0f), P + glm::vec3(0.0f, 0.6f, -7.0f), 50.0f);
    }
    for (int i = 0; i <= 6; ++i) {
        if (crossed(2.0 + 0.5 * i)) photo.filter = i;
    }
    static constexpr std::array<double, 7> kShots = {2.3, 2.8, 3.3, 3.8, 4.3, 4.8, 5.3};
    stagedCapture(ctx, stages, elapsed, kShots, "/photo");
    if (crossed(5.6)) {
        photo.filter = 3;
        photo.panelShown = false;
        photo.shotRequested = true;
    }
    if (crossed(6.2)) {
        const int count = listPhotos("screenshots");
        std::printf("fotos png=%d msg=%s\n", count, photo.toastText.c_str());
        leavePhotoMode(app);
    }
    return elapsed > 6.6;
}

// The demolition house: its structure as built, four blasts at its columns and
// walls with the debris and structure work counted each second, then the
// building map's structure as built and one blast inside it.
bool demolitionScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{1.0};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        float load = 0.0f;
        const int unsupported = world.countUnsupportedVoxels(load);
        const glm::vec3 at = world.lastCollapsePoint();
        std::printf("inicio: %d voxels sin apoyo, carga max %.0f%% en %.1f %.1f %.1f, %d personas\n", unsupported,
                    load * 100.0, at.x, at.y, at.z, world.livingPeopleCount());
    }
    if (crossed(1.0)) {
        // The row of the column the first blast takes out.
        for (float x = 3.0f; x <= 5.01f; x += 0.25f) std::printf("%d", world.materialAt({x, 1.3f, -22.0f}));
        std::printf(" <- materiales en la fila de la columna\n");
        world.explode({4.0f, 1.3f, -22.0f}, 1.3f, true, 1.0f);
    }
    if (crossed(7.5)) world.explode({8.7f, 0.8f, -5.3f}, 1.3f, true, 1.0f);
    if (crossed(13.5)) world.explode({-16.0f, 1.2f, -6.2f}, 1.5f, true, 1.0f);
    if (crossed(14.2)) world.explode({-16.0f, 1.2f, -10.0f}, 1.3f, true, 1.0f);

    if (elapsed < 7.0) {
        world.setFixedCamera(true, {2.0f, 4.5f, -5.0f}, {7.0f, 2.5f, -22.0f});
    } else if (elapsed < 13.0) {
        world.setFixedCamera(true, {-1.0f, 3.0f, 6.0f}, {8.5f, 5.0f, -5.5f});
    } else {
        world.setFixedCamera(true, {-9.0f, 4.0f, 2.0f}, {-16.0f, 3.0f, -10.0f});
        if (elapsed >= 19.0) world.setFixedCamera(true, {-10.0f, 1.6f, -16.5f}, {-10.0f, 1.4f, -21.0f});
    }
    static constexpr std::array<double, 13> kShots = {0.9, 1.35, 2.2, 3.5, 6.5, 7.45, 8.3, 9.5, 12.5, 13.45, 14.6, 15.8, 18.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/demo");
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.0f escombros=%d pendientes=%d vivos=%d fps=%.0f\n", elapsed, world.debrisObjectCount(),
                    world.pendingStructureWork(), world.livingPeopleCount(), 1.0 / std::max(double(ctx.dt), 0.0001));
    }
    if (crossed(19.0)) {
        world.newGame(1, false);
        float load = 0.0f;
        const int unsupported = world.countUnsupportedVoxels(load);
        std::printf("CQB inicio: %d voxels sin apoyo, carga max %.0f%%\n", unsupported, load * 100.0);
    }
    if (crossed(19.5)) world.explode({-10.0f, 1.0f, -20.3f}, 1.3f, true, 1.0f);
    if (crossed(21.5)) captureFrame(ctx, "/demo13.bmp");
    return elapsed > 22.0;
}

// A civilian called by the spawn key, shot with the pistol and the shotgun at
// changing parts, then a launcher grenade and a thrown grenade; once a second
// the frames and the World's counts. The player is not protected.
bool autoScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints;
    static int frames = 0;
    static double nextShot = 2.2;
    static int shotNumber = 0;
    static bool launcherFired = false;
    static bool grenadeThrown = false;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock);

    if (passedAt(0.1, elapsed, ctx.dt)) ctx.input->spawnCivilPressed = true;
    glm::vec3 chest;
    const bool hasChest = world.nearestLivingPartPosition(kChestPart, chest);
    if (elapsed > 1.7 && elapsed < 2.0 && hasChest) world.lookAtPoint(chest);

    frames += 1;
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.1f fps=%d vivos=%d objetos=%d cubos=%d particulas=%d torsoY=%.2f\n", elapsed, frames,
                    world.livingPeopleCount(), world.objectCount(), world.debrisCubeCount(), world.particleCount(),
                    hasChest ? chest.y : -1.0f);
        frames = 0;
    }

    // Pistol and shotgun at the chest, a forearm, a shin, the head, an upper arm and a thigh.
    static constexpr std::array<int, 6> kParts = {2, 5, 12, 3, 6, 8};
    if (elapsed >= nextShot && elapsed < 3.7) {
        nextShot += 0.35;
        glm::vec3 aim;
        if (world.nearestLivingPartPosition(kParts[size_t(shotNumber % 6)], aim) ||
            world.nearestLivingPartPosition(kChestPart, aim)) {
            shootAt(world, aim, shotNumber % 3 == 2 ? 1 : 0);
        }
        shotNumber += 1;
    }
    if (elapsed >= 4.0 && !launcherFired && hasChest) {
        launcherFired = true;
        shootAt(world, chest, 4);
    }
    if (elapsed >= 4.8 && !grenadeThrown && hasChest) {
        grenadeThrown = true;
        world.lookAtPoint(chest + glm::vec3(0.0f, 0.8f, 0.0f));
        world.throwGrenadeNow();
    }
    static constexpr std::array<double, 6> kShots = {2.0, 3.5, 4.12, 4.9, 7.1, 7.9};
    stagedCapture(ctx, stages, elapsed, kShots, "/shot");
    return elapsed > 8.2;
}
