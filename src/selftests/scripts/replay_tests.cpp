// Scenario test of the replay: records three civilians, three rifle shots and an
// explosion, then photographs the recording from the recorded camera, from a free
// camera and from behind the player, plays it in slow motion and checks that
// closing the viewer gives back the meshes kept for it. One script, five maps.
#include "selftests/scripts/replay_tests.h"

#include "render/Mesh.h"
#include "replay/Replay.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// Playback times of the four free-camera views.
constexpr float kFreeViewTimes[4] = {0.3f, 1.25f, 1.6f, 2.9f};

void shot(ScenarioContext& ctx, const std::string& name) { captureFrame(ctx, "/" + name + ".bmp"); }

}  // namespace

bool replayTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static glm::vec3 eye{0.0f};
    static glm::vec3 forward{0.0f, 0.0f, 1.0f};
    static glm::vec3 side{-1.0f, 0.0f, 0.0f};  // across the view: (-F.z, 0, F.x)
    static glm::vec3 centre{0.0f};
    static bool viewerOpen = false;

    World& world = *ctx.world;
    Replay& replay = Replay::instance();
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;

    if (crossed(0.3)) {
        eye = world.eyePosition();
        forward = groundDirection(world.viewDirection());
        side = glm::vec3(-forward.z, 0.0f, forward.x);
        centre = eye + 7.0f * forward;
        for (int i = 0; i < 3; ++i) {
            world.spawnPerson(false, centre + 1.2f * float(i - 1) * side + glm::vec3(0.0f, -0.6f, 0.0f), false, 0, -1);
        }
        if (!world.replayAllowed()) {
            std::printf("replay: no se permite en este mapa\n");
            return true;
        }
        replay.start(world.audio);
    }
    if (elapsed > 0.3 && elapsed < 1.4) world.lookAtPoint(centre + glm::vec3(0.0f, 0.1f, 0.0f));
    if (crossed(0.9) || crossed(1.05) || crossed(1.2)) {
        world.weapons.weaponId = 2;  // the rifle
        world.fireWeapon();
    }
    if (crossed(1.5)) world.queueExplosion(centre + glm::vec3(0.6f, -1.0f, 0.3f), 0.0f, 1.5f);
    if (crossed(1.9)) shot(ctx, "rp_live");
    if (crossed(3.4)) {
        if (!replay.isRecording()) {
            std::printf("replay: dejo de grabar antes de tiempo\n");
            return true;
        }
        replay.stopRecording();
        std::printf("replay: %.2f s, %d cuadros, %d sonidos, %.2f MB, mallas guardadas %.2f MB\n", replay.duration(),
                    static_cast<int>(replay.frames.size()), static_cast<int>(replay.sounds.size()),
                    static_cast<double>(replay.frameBytes) / kMiB, static_cast<double>(retainedMeshBytes()) / kMiB);
        replay.openViewer();
        replay.playing = false;
        viewerOpen = true;
    }
    if (!viewerOpen) return false;

    if (crossed(3.5)) {
        replay.freeCamera = false;  // the recorded camera
        replay.seek(1.6f);
    }
    if (crossed(3.7)) shot(ctx, "rp_player");

    // The free camera stands to the side of the scene and looks down at its centre.
    const glm::vec3 from = centre + 5.5f * side - 2.0f * forward + glm::vec3(0.0f, 1.6f, 0.0f);
    for (int j = 0; j < 4; ++j) {
        if (crossed(3.9 + 0.4 * j)) {
            const PhotoCameraAim aim = aimPhotoCamera(from, centre + glm::vec3(0.0f, -0.6f, 0.0f), 60.0f);
            replay.freeCamera = true;
            replay.camPos = aim.position;
            replay.camYaw = aim.yaw;
            replay.camPitch = aim.pitch;
            replay.camFov = aim.fovDegrees;
            replay.seek(kFreeViewTimes[j]);
        }
        if (crossed(4.1 + 0.4 * j)) shot(ctx, "rp_free" + std::to_string(j));
    }
    if (crossed(5.5)) {
        replay.camPos = eye + 2.2f * forward + glm::vec3(0.0f, -0.4f, 0.0f);
        replay.camYaw = std::atan2(-forward.x, -forward.z);  // back toward the player
        replay.camPitch = -0.15f;
        replay.seek(1.0f);
    }
    if (crossed(5.65)) shot(ctx, "rp_body");
    if (crossed(5.8)) {
        replay.seek(1.3f);
        replay.speed = 0.25f;
        replay.playing = true;
    }
    if (crossed(6.8)) {
        std::printf("replay: camara lenta 1 s -> %.2f s del clip (esperado ~1.55)\n", replay.time);
        replay.close();
        std::printf("replay: cerrado, mallas guardadas %s\n", retainedMeshBytes() > 0 ? "SIGUEN (mal)" : "liberadas");
        return true;
    }
    return false;
}
