// Scenario tests of the player on foot, on the empty test map:
// - "--bumptest": the player sprints at a civilian 7 m ahead with the fists in
//   hand and shoulder-charges him; the lines tell whether he was shoved, is on
//   a borrowed balancer, stands and lives, at once and 2 s later.
// - "--vitalstest": three hits on the realistic injury model, the health panel
//   opened over it, a splint and its refusals, a bandage and adrenaline, then
//   500 of damage with and without the immortal option. It measures the damage
//   the player takes, so it does not make him invulnerable.
// - "--weighttest": how far the pistol and then the rifle swing in the hands
//   when the player steps sideways, then a burst of someone else's bullets 0.8 m
//   past the eyes: the suppression it raises, the whizzes, and its fall.
#include "selftests/scripts/player_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/settings.h"
#include "imgui.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

constexpr int kFists = 22;

// A person's flags for the lines, -1 for one the World no longer has.
int flagOf(const World& world, const Ref<Person>& person, bool (*test)(const Person&)) {
    return world.hasPerson(person) ? (test(*person.get()) ? 1 : 0) : -1;
}
bool balancing(const Person& p) { return p.balancer != nullptr; }
bool standing(const Person& p) { return p.isStanding(); }
bool alive(const Person& p) { return p.isAlive(); }

// A treatment's result as the health panel's word.
const char* treatmentWord(int status) {
    switch (status) {
        case TreatmentOk: return "ok";
        case TreatmentBusy: return "ocupado";
        case TreatmentNoneLeft: return "no quedan";
        case TreatmentWrongZone: return "zona equivocada";
        default: return "no hace falta";
    }
}

void printVitals(const World& world, const char* label) {
    const PlayerHealth& h = world.injuries.health;
    std::printf("vitales %s: vida %.0f sangre %.2f L (pierde %.3f L/s) velocidad x%.2f sprint=%d temblor %.2f recarga x%.2f "
                "adrenalina %.0f morfina %.0f\n",
                label, world.player.hudHealth, h.blood, h.bleedRate(), h.speedFactor(), h.canSprint() ? 1 : 0,
                h.aimSway(), h.reloadFactor(), h.adrenalineTime, h.morphineTime);
    for (int zone = 0; zone < kBodyZones; ++zone) {
        const ZoneHealth& z = h.zones[size_t(zone)];
        std::printf("   %-17s %3.0f/%3.0f sangra %.3f%s%s%s\n", zoneName(zone), z.health, z.maxHealth, z.venousBleed,
                    z.arterialBleed ? " ARTERIA" : "", z.fractured ? " FRACTURA" : "", z.splinted ? " (entablillada)" : "");
    }
}

}  // namespace

bool bumpTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static Ref<Person> civilian;
    static bool spawned = false;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/bump", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        const glm::vec3 P0 = world.playerPosition();
        const glm::vec3 F = groundDirection(world.viewDirection());
        civilian = Ref<Person>(world.spawnPersonAs(P0 + 7.0f * F, 0));
        // A spawn the World refused leaves the run going until the window closes,
        // rather than printing flags of nobody.
        spawned = bool(civilian);
        world.setWeaponId(kFists);
    }
    if (elapsed > 1.0 && elapsed < 3.0 && ctx.input != nullptr) {
        if (world.hasPerson(civilian)) world.lookAtPoint(civilian->position + glm::vec3(0.0f, 1.5f, 0.0f));
        ctx.input->moveZ = 1.0f;
        ctx.input->sprintHeld = true;
    }
    if (crossed(2.2)) shot("choque");
    if (crossed(3.0)) {
        std::printf("choque: empujones=%d civil en equilibrio=%d de pie animado=%d vivo=%d\n", world.shoulderCharges(),
                    flagOf(world, civilian, balancing), flagOf(world, civilian, standing), flagOf(world, civilian, alive));
        shot("despues");
    }
    if (crossed(5.0)) {
        std::printf("choque: 2 s despues: de pie animado=%d en equilibrio=%d vivo=%d\n", flagOf(world, civilian, standing),
                    flagOf(world, civilian, balancing), flagOf(world, civilian, alive));
    }
    if (elapsed < 0.5 || !spawned) return false;
    return elapsed > 5.2;
}

bool vitalsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/vitals", shots);
    glm::vec3 D = world.viewDirection();
    D.x += 0.0001f;
    D = groundDirection(D);
    const glm::vec3 S(-D.z, 0.0f, D.x);
    const glm::vec3 P = world.playerPosition();
    const auto setPanel = [&ctx](bool open) {
        if (ctx.healthPanelOpen != nullptr) *ctx.healthPanelOpen = open;
    };

    if (crossed(1.0)) {
        std::printf("vitales: daño realista=%d\n", world.healthModelActive() ? 1 : 0);
        world.damagePlayer(26.0f, D, P - 0.15f * S + glm::vec3(0.0f, 0.5f, 0.0f), true);
        world.damagePlayer(14.0f, D, P + 0.3f * S + glm::vec3(0.0f, 1.2f, 0.0f), true);
        world.damagePlayer(9.0f, D, P + glm::vec3(0.0f, 1.2f, 0.0f), true);
        printVitals(world, "despues de 3 tiros");
        setPanel(true);
    }
    // The pointer over the panel, so its hover state shows in the picture.
    if (elapsed > 1.0 && elapsed < 2.6 && ImGui::GetCurrentContext() != nullptr) {
        ImGuiIO& io = ImGui::GetIO();
        const float W = io.DisplaySize.x, H = io.DisplaySize.y;
        const float t = std::min(W / 1700.0f, H / 900.0f);
        io.MousePos = ImVec2(std::max(W - 0.055f * W - 514.0f * t, 0.43f * W + 330.0f * t) - 70.0f * t, 0.045f * H + 265.0f * t);
    }
    if (crossed(1.6)) shot("menu_salud");
    if (crossed(2.0)) {
        const int splint = world.applyTreatment(Splint, ZoneLeftLeg);
        const int tourniquet = world.injuries.health.checkTreatment(Tourniquet, ZoneTorso);
        std::printf("vitales: torniquete en el torso -> %s, ferula en la pierna izquierda -> %s\n", treatmentWord(tourniquet),
                    treatmentWord(splint));
        std::printf("vitales: otra cosa mientras -> %s\n", treatmentWord(world.applyTreatment(Bandage, ZoneRightArm)));
    }
    if (crossed(2.6)) shot("ferula");
    if (crossed(7.5))
        std::printf("vitales: venda en la pierna izquierda -> %s\n", treatmentWord(world.applyTreatment(Bandage, ZoneLeftLeg)));
    if (crossed(11.0)) std::printf("vitales: adrenalina -> %s\n", treatmentWord(world.applyTreatment(Adrenaline, -1)));
    if (crossed(13.0)) {
        printVitals(world, "con ferula, venda y adrenalina");
        shot("curado");
        setPanel(false);
    }
    if (crossed(14.0)) {
        Settings settings;
        settings.immortal = true;
        world.applySettings(settings);
        world.damagePlayer(500.0f, D, P + glm::vec3(0.0f, 1.2f, 0.0f), true);
        std::printf("vitales: inmortal, despues de 500 de daño: muerto=%d vida %.0f\n", world.playerDeadOrGodMode() ? 1 : 0,
                    world.player.hudHealth);
    }
    if (crossed(15.0)) {
        world.applySettings(Settings{});
        world.damagePlayer(500.0f, D, P + glm::vec3(0.0f, 1.2f, 0.0f), true);
        std::printf("vitales: sin inmortal, despues de 500 de daño: muerto=%d\n", world.playerDeadOrGodMode() ? 1 : 0);
    }
    return elapsed > 15.5;
}

bool weightTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static float maxOffset = 0.0f, maxRoll = 0.0f, maxSuppression = 0.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/weight", shots, Invulnerable::Yes);

    const int weapons[2] = {0, 2};  // the pistol, the rifle
    for (int i = 0; i < 2; ++i) {
        const double d = 1.0 + 2.5 * i;
        if (crossed(d)) {
            world.setWeaponId(weapons[i]);
            maxOffset = maxRoll = 0.0f;
        }
        if (elapsed > d + 0.8 && elapsed < d + 1.4 && ctx.input != nullptr) ctx.input->moveX = 1.0f;
        if (elapsed > d + 0.8 && elapsed < d + 2.2) {
            maxOffset = std::max(maxOffset, glm::length(world.sway.recoilOffset));
            maxRoll = std::max(maxRoll, std::fabs(world.sway.recoilAngles.z));
        }
        if (crossed(d + 0.9)) shot(i == 0 ? "pistola_arranca" : "fusil_arranca");
        if (crossed(d + 2.2))
            std::printf("peso: %s: se corrio hasta %.1f cm y se ladeo hasta %.1f grados\n", weaponTable[size_t(weapons[i])].name,
                        maxOffset * 100.0f, maxRoll * 57.29578f);
    }
    // About ten bullets a second passing 0.8 m to the right of the eyes.
    if (elapsed > 6.5 && elapsed < 7.5 && std::fmod(elapsed, 0.1) < ctx.dt) {
        const glm::vec3 V = world.viewDirection();
        const glm::vec3 R = glm::normalize(glm::vec3(-V.z, 0.0f, V.x + 0.0001f));
        const glm::vec3 X = world.eyePosition() + 6.0f * V + 0.8f * R;
        int gore = 0;
        world.traceShot(X, -V, X, weaponTable[2], &gore, nullptr, 5.0f, 200.0f);
    }
    if (elapsed > 6.5) maxSuppression = std::max(maxSuppression, world.player.suppression);
    if (crossed(7.5)) {
        std::printf("supresion: despues de la rafaga %.2f (maxima %.2f), silbidos %d\n", world.player.suppression,
                    maxSuppression, world.shots.whizCount);
        shot("suprimido");
    }
    if (crossed(8.5)) std::printf("supresion: 1 s despues %.2f\n", world.player.suppression);
    if (crossed(11.0)) std::printf("supresion: 3,5 s despues %.2f\n", world.player.suppression);
    return elapsed > 11.2;
}
