// The look makers (see PersonLook.h). Every draw goes through `pick` or `chance`
// below, each one generator step, in the order the roles' rules list them; tests
// pin the counts, so a new draw here changes every later person of a run.
#include "voxel/PersonLook.h"

#include "voxel/Random.h"

namespace {

// ---------------------------------------------------------------------------
// Colour tables of the random civilian
// ---------------------------------------------------------------------------
const glm::vec3 kSkinTones[5] = {
    {0.96f, 0.8f, 0.66f}, {0.87f, 0.66f, 0.5f}, {0.72f, 0.52f, 0.38f}, {0.52f, 0.36f, 0.26f}, {0.36f, 0.25f, 0.18f}};
// The table lengths are repeated as the arguments of `pick` in the functions below. Change both
// together: a larger argument would read past the table, a smaller one would leave its last
// entries unused.
const glm::vec3 kShirts[8] = {
    {0.62f, 0.66f, 0.72f}, {0.75f, 0.12f, 0.12f}, {0.2f, 0.55f, 0.22f}, {0.92f, 0.92f, 0.9f},
    {0.12f, 0.12f, 0.14f}, {0.9f, 0.75f, 0.15f},  {0.45f, 0.25f, 0.6f}, {0.95f, 0.5f, 0.15f}};
const glm::vec3 kTrousers[5] = {
    {0.23f, 0.22f, 0.6f}, {0.15f, 0.15f, 0.18f}, {0.4f, 0.28f, 0.18f}, {0.62f, 0.56f, 0.4f}, {0.3f, 0.35f, 0.3f}};
const glm::vec3 kHair[5] = {
    {0.28f, 0.18f, 0.1f}, {0.08f, 0.07f, 0.07f}, {0.85f, 0.7f, 0.35f}, {0.6f, 0.25f, 0.1f}, {0.55f, 0.55f, 0.55f}};
const glm::vec3 kShoes[3] = {{0.25f, 0.25f, 0.27f}, {0.35f, 0.22f, 0.12f}, {0.85f, 0.85f, 0.85f}};
const glm::vec3 kEyes[4] = {{0.1f, 0.07f, 0.05f}, {0.22f, 0.13f, 0.07f}, {0.2f, 0.3f, 0.42f}, {0.18f, 0.3f, 0.18f}};

const glm::vec3 kZombieSkin(0.42f, 0.6f, 0.38f);
const glm::vec3 kZombieEyes(0.8f, 0.1f, 0.1f);

const glm::vec3 kUniforms[3] = {{0.33f, 0.38f, 0.22f}, {0.25f, 0.27f, 0.22f}, {0.2f, 0.22f, 0.25f}};

// Zombie variants 1..4: skin, eyes, hair, and the garments some of them replace.
struct ZombieVariant {
    // These three replace the drawn colours in every variant; a garment replaces its drawn one
    // when its flag is set.
    glm::vec3 skin, eyes, hair;
    bool newShirt = false;
    glm::vec3 shirt = glm::vec3(0.0f);
    bool newTrousers = false;
    glm::vec3 trousers = glm::vec3(0.0f);
};
// Indexed directly by zombie type, which is why row 0 is a filler. Variant 2 brings its own
// trousers, variant 3 its own shirt and trousers, and variants 1 and 4 keep the drawn clothes.
const ZombieVariant kZombieVariants[5] = {
    {}, // plain: unused
    {{0.55f, 0.6f, 0.56f}, {1.0f, 0.1f, 0.05f}, {0.12f, 0.1f, 0.09f}},
    {{0.42f, 0.58f, 0.26f}, {0.9f, 0.85f, 0.2f}, {0.2f, 0.22f, 0.12f}, false, {}, true, {0.22f, 0.2f, 0.16f}},
    {{0.86f, 0.84f, 0.8f}, {0.05f, 0.05f, 0.05f}, {0.9f, 0.9f, 0.88f}, true, {0.75f, 0.72f, 0.68f}, true, {0.7f, 0.68f, 0.64f}},
    {{0.62f, 0.7f, 0.18f}, {0.5f, 1.0f, 0.1f}, {0.25f, 0.3f, 0.05f}},
};

const glm::vec3 kTerroristShirts[3] = {{0.36f, 0.38f, 0.24f}, {0.52f, 0.46f, 0.32f}, {0.28f, 0.3f, 0.26f}};
const glm::vec3 kGangShirts[5] = {
    {0.12f, 0.12f, 0.13f}, {0.45f, 0.45f, 0.47f}, {0.55f, 0.1f, 0.1f}, {0.12f, 0.18f, 0.4f}, {0.85f, 0.85f, 0.85f}};
const glm::vec3 kGangColours[3] = {{0.75f, 0.08f, 0.08f}, {0.1f, 0.2f, 0.65f}, {0.08f, 0.08f, 0.08f}};
const glm::vec3 kJunkieSkins[3] = {{0.82f, 0.74f, 0.62f}, {0.7f, 0.62f, 0.52f}, {0.55f, 0.46f, 0.38f}};

// ---------------------------------------------------------------------------
// The two kinds of draw
// ---------------------------------------------------------------------------
uint32_t pick(uint32_t n) { return rngMod(rng(), n); }
// The comparison is strict, so a threshold of 0 can never succeed on a draw of 0.
bool chance(float threshold) { return rngFloat(rng()) < threshold; }

// Takes one draw and derives three colours from it, so the outfit always matches: a uniform red of
// 0.33 gives trousers 0.28 and helmet 0.25. Skin and `weapon` are left as they were.
void applyUniform(PersonLook& look) {
    const glm::vec3 uniform = kUniforms[pick(3)];
    look.shirt = uniform;
    look.trousers = uniform * 0.85f;
    look.hair = uniform * 0.75f; // the helmet is drawn in the hair colour
    look.shoes = glm::vec3(0.1f);
    look.eyes = glm::vec3(0.2f, 0.2f, 0.25f);
    look.armed = true;
    look.kind = KindSoldier;
}

} // namespace

// The base of every look here. A civilian costs seven draws: seed, skin, shirt, trousers, hair,
// shoes, eyes. A zombie costs five, because its skin and eyes are fixed and the conditional skips
// their picks.
PersonLook randomPersonLook(bool zombie) {
    PersonLook look;
    look.zombie = zombie;
    // Must stay the first draw; moving it would shift the values every later pick receives.
    look.seed = uint32_t(rngStep(rng()) >> 16);
    look.skin = zombie ? kZombieSkin : kSkinTones[pick(5)];
    look.shirt = kShirts[pick(8)];
    look.trousers = kTrousers[pick(5)];
    look.hair = kHair[pick(5)];
    look.shoes = kShoes[pick(3)];
    look.eyes = zombie ? kZombieEyes : kEyes[pick(4)];
    if (zombie) {
        // Darkens the clothes after the pick, so a zombie draws from the same tables as a
        // civilian: a red of 0.75 becomes 0.45.
        look.shirt *= 0.6f;
        look.trousers *= 0.6f;
    }
    return look;
}

// Eight draws: a full civilian, then the uniform. Of the drawn colours the skin survives, while
// the clothes, hair and eyes are overwritten.
PersonLook soldierLook() {
    PersonLook look = randomPersonLook(false);
    applyUniform(look);
    return look;
}

// Five draws whatever the type, since variants come from a table. The type is stored even when it
// is outside 1..4; such a zombie keeps the plain look.
PersonLook zombieLook(int type) {
    PersonLook look = randomPersonLook(true);
    look.zombieType = type;
    if (type < 1 || type > 4) return look;
    const ZombieVariant& v = kZombieVariants[type];
    look.skin = v.skin;
    look.eyes = v.eyes;
    look.hair = v.hair;
    // A variant's garments are used as written, without the 0.6 darkening the drawn ones received.
    if (v.newShirt) look.shirt = v.shirt;
    if (v.newTrousers) look.trousers = v.trousers;
    return look;
}

// Starts from a civilian for any kind, so seven draws are spent before the switch. What a case
// leaves unset, such as a hostage's clothes, stays as drawn.
PersonLook personLookForKind(int kind) {
    PersonLook look = randomPersonLook(false);
    switch (kind) {
    case KindSoldier:
        // Replaces the whole look, seed included. The first seven draws still count, so a soldier
        // made here costs 15 draws against 8 from soldierLook directly.
        look = soldierLook();
        break;
    case KindTerrorist:
        // Three further draws, in this order: shirt, hair, weapon. The trousers follow from the
        // shirt and cost none.
        look.shirt = kTerroristShirts[pick(3)];
        look.trousers = look.shirt * 0.9f;
        look.hair = chance(0.7f) ? glm::vec3(0.08f) : glm::vec3(0.3f, 0.28f, 0.22f);
        look.gearColor = glm::vec3(0.2f, 0.22f, 0.15f);
        look.shoes = glm::vec3(0.22f, 0.17f, 0.1f);
        look.armed = true;
        look.weapon = chance(0.85f) ? 2 : 1;
        break;
    case KindGangMember: {
        look.shirt = kGangShirts[pick(5)];
        look.trousers = chance(0.7f) ? glm::vec3(0.22f, 0.3f, 0.52f) : glm::vec3(0.15f, 0.15f, 0.17f);
        look.gearColor = kGangColours[pick(3)];
        look.shoes = chance(0.6f) ? glm::vec3(0.92f) : glm::vec3(0.1f);
        look.armed = true;
        // One draw is kept and compared twice, splitting the range into 0.6, 0.25 and 0.15: u =
        // 0.7 gives weapon 1. Calling `chance` twice could take a second draw and would change the
        // odds.
        const float u = rngFloat(rng());
        look.weapon = u < 0.6f ? 0 : (u < 0.85f ? 1 : 2);
        break;
    }
    case KindJunkie:
        look.skin = kJunkieSkins[pick(3)];
        look.shirt = chance(0.6f) ? glm::vec3(0.82f, 0.8f, 0.7f) : glm::vec3(0.35f, 0.33f, 0.3f);
        look.trousers = glm::vec3(0.3f, 0.3f, 0.28f);
        look.hair = glm::vec3(0.25f, 0.2f, 0.14f);
        look.eyes = glm::vec3(0.08f, 0.06f, 0.06f);
        look.shoes = glm::vec3(0.3f, 0.25f, 0.2f);
        look.armed = chance(0.2f);
        // Depends on the draw just above: -1 goes with an unarmed look.
        look.weapon = look.armed ? 0 : -1;
        break;
    case KindHostage:
        look.gearColor = glm::vec3(0.62f, 0.62f, 0.64f); // the gag
        break;
    case KindSwat:
        look.shirt = glm::vec3(0.11f, 0.12f, 0.15f);
        look.trousers = glm::vec3(0.1f, 0.11f, 0.14f);
        look.hair = glm::vec3(0.07f, 0.08f, 0.09f);
        look.shoes = glm::vec3(0.05f);
        look.gearColor = glm::vec3(0.05f, 0.06f, 0.07f);
        look.armed = true;
        look.weapon = chance(0.7f) ? 2 : 1;
        break;
    default:
        break;
    }
    // Set after the switch so that it holds for every case, including kinds that fall to the
    // default and otherwise stay plain civilians.
    look.kind = kind;
    return look;
}
