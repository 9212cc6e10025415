/*
 * Dresses the player's body in a series of costumes along a fixed timeline and pictures each one:
 * every step fires in the frame whose time crosses its mark. Each preset is poured into a fresh
 * settings record, the world rebuilds the body from that record, and the camera moves from the
 * front to the back between the two pictures. A last check passes one look through an outfit slot
 * of a local settings record, without touching the body.
 */
#include "selftests/scripts/outfit_tests.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "app/settings.h"
#include "selftests/scenario_registry.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// Eight costumes, each seven appearance values over a default record (gloves
// colour 3 for all).
struct OutfitPreset {
    const char* name;
    int head, top, blood, gloves, boots, shirt, shirtPat;
};
constexpr OutfitPreset kOutfitPresets[8] = {
    {"arpillera_delantal", 6, 3, 2, 3, 1, 3, 0},  {"chancho_preso", 7, 4, 0, 0, 0, 3, 0},
    {"antifaz_traje", 8, 7, 1, 1, 0, 0, 0},       {"gas_hazmat", 9, 5, 0, 0, 0, 3, 0},
    {"soldador_mameluco", 10, 9, 0, 1, 1, 4, 0},  {"calabaza_impermeable", 11, 6, 1, 0, 1, 15, 0},
    {"bufon_rayas", 12, 1, 1, 1, 0, 7, 3},        {"calavera_bata", 13, 8, 1, 0, 0, 3, 0},
};

Settings dressedIn(const OutfitPreset& p) {
    Settings s;
    s.pHead = p.head;
    s.pTop = p.top;
    s.pBlood = p.blood;
    s.pGloves = p.gloves;
    s.pBoots = p.boots;
    s.pShirt = p.shirt;
    s.pShirtPat = p.shirtPat;
    s.pGloveCol = 3;
    return s;
}

}  // namespace

bool outfitTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    const auto [c, world, elapsed, crossed] = scriptFrame(ctx, clock, Invulnerable::Yes);
    world.setThirdPerson(true);
    if (crossed(0.3)) world.setWeaponId(26);  // the spray can
    const glm::vec3 F = groundDirection(world.viewDirection());
    const glm::vec3 P = world.playerPosition();
    const glm::vec3 target = P + glm::vec3(0.0f, 0.95f, 0.0f);

    // Each costume owns 0.6 s: dressed and framed at h, front picture at h + 0.2, camera behind at
    // h + 0.3, back picture at h + 0.5. The last one, g = 7, starts at 4.8 s and is done by 5.3 s,
    // just ahead of the check at 5.4 s, so another preset would need that mark and the end moved.
    for (size_t g = 0; g < std::size(kOutfitPresets); ++g) {
        const double h = 0.6 + 0.6 * double(g);
        const std::string name = kOutfitPresets[g].name;
        if (crossed(h)) {
            // Only the body changes: the run's difficulty, immortal and zombie choices stay.
            world.updatePlayerLook(dressedIn(kOutfitPresets[g]));
            world.setFixedCamera(true, P + 3.2f * F + glm::vec3(0.0f, 1.3f, 0.0f), target);
        }
        if (crossed(h + 0.2)) {
            captureFrame(ctx, "/outfit_" + name + "_frente.bmp");
            // The look the body was rebuilt with, as the front picture shows it.
            const PersonLook& look = world.body.playerLook;
            std::printf("conjunto %s: cabeza=%d prenda=%d sangre=%d guantes=%d botas=%d dibujo=%d\n", name.c_str(),
                        look.headwear, look.garment, look.bloodOnClothes, look.gloves, look.footwear, look.shirtPattern);
        }
        if (crossed(h + 0.3)) world.setFixedCamera(true, P - 3.2f * F + glm::vec3(0.0f, 1.3f, 0.0f), target);
        if (crossed(h + 0.5)) captureFrame(ctx, "/outfit_" + name + "_espalda.bmp");
    }
    if (crossed(5.4)) {
        Settings s;
        s.pHead = 11;
        s.pTop = 3;
        s.pBlood = 2;
        s.pBoots = 1;
        s.outfitValues[0] = s.appearance();
        s.outfitUsed[0] = true;
        // Zeroed before loading, so that the numbers printed below can only have come out of the
        // slot.
        s.pHead = s.pTop = s.pBlood = s.pBoots = 0;
        s.setAppearance(s.outfitValues[0]);
        std::printf("conjuntos: cargado cabeza=%d prenda=%d sangre=%d botas=%d (tiene que ser %d %d 2 1)\n", s.pHead,
                    s.pTop, s.pBlood, s.pBoots, 11, 3);
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    }
    return elapsed > 5.6;
}
