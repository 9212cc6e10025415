// The player puts down a bought wooden barricade or an automatic turret on the
// ground ahead. Both are voxel objects built on the spot with a static body;
// the turret also gets a turret record for the turret logic. A spot is good when
// a ray straight down ahead meets ground flat enough (normal's y at least 0.6).
// At most two placed turrets stand: a third removes the oldest; a mode's
// emplacements never count.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "player/combat/PlacedModels.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

constexpr float kFlatEnough = 0.6f;
const glm::vec3 kRefused{1.0f, 0.3f, 0.2f};
const glm::vec3 kPost{0.36f, 0.22f, 0.11f};
const glm::vec3 kGunMetal{0.22f, 0.23f, 0.21f};
const glm::vec3 kOlive{0.28f, 0.32f, 0.18f};

// The per-voxel shade 0.88..1.12 of a hashed cell.
float shade(uint32_t h) {
    h ^= h >> 13;
    h *= 1540483477u;
    const uint32_t w = ((h >> 15) ^ h) & 0xFFFFu;
    return 0.88f + 0.24f * float(w) / 65535.0f;
}

void setShaded(VoxelModel& m, int x, int y, int z, uint8_t material, const glm::vec3& colour, uint32_t h) {
    if (x < 0 || y < 0 || z < 0 || x >= m.nx || y >= m.ny || z >= m.nz) return;
    m.setVoxel(x, y, z, material, glm::min(colour * shade(h), glm::vec3(1.0f)));
}

// A static body standing on the ground point, raised by its half height + 1 cm.
BodySpec standingBody(const glm::vec3& halfExtents, const glm::vec3& ground) {
    return staticObjectBody(ground + glm::vec3(0.0f, halfExtents.y + 0.01f, 0.0f), halfExtents);
}

}  // namespace

void buildBarricadeModel(VoxelModel& m) {
    m.voxelSize = 0.05f;
    m.init(32, 24, 3);
    const auto u = [](int v) { return uint32_t(v); };
    for (int x : {3, 4, 27, 28})
        for (int y = 0; y < 24; ++y)
            for (int k = 1; k <= 2; ++k)
                setShaded(m, x, y, k, MatWood, kPost, u(k) * 83492791u ^ u(y) * 19349663u ^ u(x) * 73856093u ^ 4260046087u);
    for (int start : {2, 10, 18}) {
        for (int y = start; y < start + 5; ++y) {
            for (int x = 0; x < 32; ++x) {
                const glm::vec3 c = (start + x / 8) % 2 == 1 ? glm::vec3(0.5f, 0.33f, 0.17f) : glm::vec3(0.45f, 0.297f, 0.153f);
                setShaded(m, x, y, 0, MatWood, c, u(x) * 73856093u ^ u(y) * 19349663u ^ 4260046087u);
            }
        }
    }
    for (int x = 5; x <= 26; ++x) {
        const int j = (20 * x - 100) / 22 + 2;
        for (int y = j; y <= j + 2; ++y)
            setShaded(m, x, y, 1, MatWood, kPost, u(y) * 19349663u ^ u(x) * 73856093u ^ 4178762416u);
    }
    for (int x : {3, 28})
        for (int y : {4, 12, 20}) m.setVoxel(x, y, 0, MatMetal, glm::vec3(0.6f, 0.6f, 0.62f));
}

void buildTurretModel(VoxelModel& m) {
    m.voxelSize = 0.06f;
    m.init(11, 12, 11);
    auto put = [&](int x, int y, int z, const glm::vec3& c) {
        if (x < 0 || y < 0 || z < 0 || x >= m.nx || y >= m.ny || z >= m.nz) return;
        m.setVoxel(x, y, z, MatMetal, c);
    };
    for (int y = 0; y <= 6; ++y) {
        const float r = std::max((6.0f - float(y)) * 0.7f, 0.0f);
        for (float a : {0.0f, 2.0944f, 4.1888f}) {
            const int cx = int(std::lround(5.0f + r * std::cos(a)));
            const int cz = int(std::lround(5.0f + r * std::sin(a)));
            for (int dx = 0; dx <= 1; ++dx)
                for (int dz = 0; dz <= 1; ++dz) put(std::clamp(cx + dx, 0, 10), y, std::clamp(cz + dz, 0, 10), kGunMetal);
        }
    }
    for (int y = 5; y <= 11; ++y)
        for (int x = 4; x <= 6; ++x)
            for (int z = 4; z <= 6; ++z) put(x, y, z, y == 11 ? kOlive : kGunMetal);
    for (int x = 2; x <= 8; ++x)
        for (int z = 2; z <= 8; ++z) put(x, 10, z, (x + z) % 2 == 0 ? kOlive : kOlive * 0.85f);
}

// The ground ahead: false (and the refusal shown) when there is none flat enough;
// `tried` false when the view is too steep to try at all (nothing shown).
bool World::placementSpot(float reach, float depth, glm::vec3& ground, glm::vec3& flat, bool& tried) {
    tried = false;
    const glm::vec3 f = viewDirection();
    const glm::vec2 h(f.x, f.z);
    if (glm::length(h) < 0.1f) return false;
    tried = true;
    flat = glm::normalize(glm::vec3(f.x, 0.0f, f.z));
    const glm::vec3 from = playerPosition() + flat * reach + glm::vec3(0.0f, 1.2f, 0.0f);
    RayHit hit;
    if (!physics.rayCast(from, glm::vec3(0.0f, -1.0f, 0.0f), depth, hit, BodyFilter{}, RayMask::Gameplay) ||
        hit.normal.y < kFlatEnough) {
        showMessage("NO ENTRA ACA", kRefused, 0.7f);
        return false;
    }
    ground = hit.point;
    return true;
}

bool World::placeBarricade() {
    if (player.dead || scenario.menuScene || drivenTank) return false;
    if (weapons.barricadeStock <= 0) {
        const WaveStatus* wave = waveStatusOrNull();
        if (wave != nullptr && wave->active) showMessage("SIN BARRICADAS (TIENDA)", glm::vec3(1.0f, 0.5f, 0.3f), 0.6f);
        return false;
    }
    glm::vec3 ground, f;
    bool tried = false;
    if (!placementSpot(1.3f, 3.0f, ground, f, tried)) return false;
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return false;
    buildBarricadeModel(object->model);
    object->health = 100.0f;
    BodySpec spec = standingBody(glm::vec3(0.8f, 0.6f, 0.075f), ground);
    spec.rotation = glm::angleAxis(std::atan2(f.x, f.z), glm::vec3(0.0f, 1.0f, 0.0f));
    VoxelObject* placed = addObject(std::move(object), spec);
    if (placed == nullptr) return false;
    objectDamage.barricades.push_back(placed);
    weapons.barricadeStock -= 1;
    playSound(Sfx::wood_hit, spec.position, 0.9f, 0.1f);
    playSound(Sfx::blunt_swing, spec.position, 0.6f, 0.1f);
    return true;
}

bool World::placeTurret() {
    if (player.dead || scenario.menuScene || drivenTank || weapons.turretCooldown > 0.0f) return false;
    const int stock = weapons.turretStock + kills.turretStock;
    if (stock < 1 && gameModeRunning() && (isZombieMode() || !gameModeAllowsSupport())) return false;
    glm::vec3 ground, f;
    bool tried = false;
    if (!placementSpot(1.6f, 4.0f, ground, f, tried)) return false;

    // At most two of the player's own stand once this one is added.
    auto& list = weaponSide.turrets;
    const auto own = [](const std::unique_ptr<Turret>& t) { return t && !t->emplacement; };
    if (std::count_if(list.begin(), list.end(), own) > 1) {
        const auto oldest = std::find_if(list.begin(), list.end(), own);
        if ((*oldest)->object != nullptr) destroyObject((*oldest)->object);
        list.erase(oldest);
    }

    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return false;
    buildTurretModel(object->model);
    object->destructible = false;
    BodySpec spec = standingBody(glm::vec3(0.33f, 0.36f, 0.33f), ground);
    VoxelObject* placed = addObject(std::move(object), spec);
    if (placed == nullptr) return false;
    auto turret = std::make_unique<Turret>();
    turret->object = placed;
    turret->position = ground + glm::vec3(0.0f, 2.0f * 0.36f + 0.11f, 0.0f);
    turret->yaw = std::atan2(-f.x, -f.z);
    turret->ammo = 180;
    turret->emplacement = false;
    const glm::vec3 gun = turret->position;
    list.push_back(std::move(turret));

    if (weapons.turretStock > 0) weapons.turretStock -= 1;
    else if (kills.turretStock > 0) kills.turretStock -= 1;
    weapons.turretCooldown = isZombieMode() ? 3.0f : 25.0f;
    playSound(Sfx::grenade_pin, gun, 0.9f, 0.05f);
    playSound(Sfx::reload_mag_in, gun, 0.8f, 0.05f);
    showMessage("TORRETA LISTA", glm::vec3(0.5f, 0.9f, 1.0f), 0.7f);
    addStat("torretas", nullptr);
    return true;
}

// The sweep: a turret whose object was destroyed goes with it, order kept.
void World::pruneTurrets() {
    auto& list = weaponSide.turrets;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<Turret>& t) { return !t || (t->object != nullptr && t->object->destroyed); }),
               list.end());
}
