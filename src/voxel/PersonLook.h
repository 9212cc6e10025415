// The complete appearance of one human figure, and the makers that draw one.
//
// A PersonLook is a plain value: the person spawner hands one to each new person,
// the body-part builders paint the fourteen part models from it, and the player's
// customisation fills one for the player's own body. The makers draw from the
// global generator `rng()`; the number and order of their draws is fixed, so the
// same generator state always gives the same look. Colours are 0..1 RGB.
#pragma once
#include <cstdint>
#include <glm/vec3.hpp>

// Roles of the preset looks (`PersonLook::kind`).
enum PersonKind : int {
    KindCivilian = 0, KindSoldier = 1, KindTerrorist = 2, KindGangMember = 3,
    KindJunkie = 4, KindHostage = 5, KindSwat = 6,
};

// Zombie variants (`PersonLook::zombieType`).
enum ZombieType : int {
    ZombiePlain = 0, ZombieRunner = 1, ZombieBloater = 2, ZombiePale = 3, ZombieToxic = 4,
};

struct PersonLook {
    glm::vec3 skin = glm::vec3(0.0f);
    glm::vec3 shirt = glm::vec3(0.0f);
    glm::vec3 trousers = glm::vec3(0.0f);
    glm::vec3 hair = glm::vec3(0.0f);      // also the soldier's/SWAT helmet and the terrorist's balaclava
    glm::vec3 shoes = glm::vec3(0.0f);
    glm::vec3 eyes = glm::vec3(0.0f);      // iris
    glm::vec3 gearColor = glm::vec3(0.0f); // headwear, vests, bandanas, gags
    bool zombie = false;
    bool armed = false;
    int zombieType = ZombiePlain;
    int kind = KindCivilian;
    int weapon = -1;   // weapon id; -1 lets the person builder choose
    uint32_t seed = 0; // keys every colour hash of the body-part models

    // Customisation. headwear: -1 none with the role's own head features, 0 none,
    // 1 cap, 2 beanie, 3 balaclava, 4 helmet, 5 hood, 6..13 masks (burlap sack, pig,
    // Venetian, gas, welding, pumpkin, jester, skull).
    int headwear = -1;
    int facePaint = 0;       // 0 none, 1 skull, 2 camouflage, 3 war paint, 4 eye black, 5 blood
    int garment = -1;        // -1/0 T-shirt, 1 long sleeves, 2 tank top, 3 apron, 4 jumpsuit,
                             // 5 hazmat, 6 raincoat, 7 suit, 8 hospital gown, 9 coveralls
    int shirtPattern = 0;    // 0 plain, 1 camouflage, 2 digital, 3 stripes, 4 diamonds
    int trousersPattern = 0; // same values
    int vest = 0;            // 0 none, 1 tactical, 2 heavy
    int gloves = 0;          // 0 none, 1 gloves, 2 fingerless, 3 latex
    int footwear = 0;        // 0 sneakers, 1 rubber boots
    int bloodOnClothes = 0;  // 0 clean, 1 splattered, 2 soaked
    glm::vec3 gloveColor = glm::vec3(0.1f);
};

// An ordinary civilian (7 draws) or, with `zombie`, a plain zombie (5 draws).
PersonLook randomPersonLook(bool zombie);
// A soldier in drab uniform, armed, weapon left to the person builder (8 draws).
PersonLook soldierLook();
// A zombie of variant `type` (5 draws); unknown variants keep the plain look.
PersonLook zombieLook(int type);
// The preset look of a role; kinds outside 1..6 are random civilians with that kind.
PersonLook personLookForKind(int kind);
