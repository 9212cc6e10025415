// Shredders: an open steel box on four legs with two toothed rotors inside.
// What falls in is pulled down and tumbled every sub-step; every 0.1 s one part
// of each person inside is cut and loose objects low in the box are ground to
// particles (explosive ones set off), while blood, flesh and chips fly out of a
// slot in the +x wall onto a chute. Vehicle bodies and static objects are left
// alone, both by the pull and by the grinding.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "people/Person.h"
#include "render/Renderer.h"
#include "player/combat/PlacedModels.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace {

// Cuts borrow this weapon's table row and its id as damage source, and shredderSound uses the id
// to see whether the player holds the chainsaw.
constexpr int kChainsaw = 7;
constexpr float kCheckPeriod = 0.1f;
// Longer than the check period, so a shredder that is fed steadily stays busy without gaps between
// cuts.
constexpr float kBusyTime = 0.6f;

bool indoorKind(int kind) { return kind == 1 || kind == 4 || kind == 8 || kind == 9 || kind == 12; }

// The box's inside: strictly within 0.75 m of the centre across and between
// 0.25 m and 1.8 m above the ground point.
bool insideBox(const glm::vec3& P, const glm::vec3& q) {
    // The callers pass the origin of an object's transform, so a long object counts as inside only
    // when that point is. The limits follow the world axes, which works because a shredder is not
    // rotated when placed.
    return q.x > P.x - 0.75f && q.x < P.x + 0.75f && q.z > P.z - 0.75f && q.z < P.z + 0.75f && q.y > P.y + 0.25f &&
           q.y < P.y + 1.8f;
}

// Hashes the cell into a brightness from 0.9 to 1.0. It depends on the coordinates alone, so each
// shredder gets the same pattern, and the unsigned arithmetic lets the products wrap without harm.
float jitter(int x, int y, int z) {
    uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^ (uint32_t(y) * 19349663u) ^ 1035485675u;
    h ^= h >> 13;
    h *= 1540483477u;
    return 0.9f + 0.1f * float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
}

ModelInstance box(const glm::vec3& centre, const glm::vec3& size, const glm::vec3& colour, float angle,
                  const glm::vec3& axis) {
    // The matrices apply from right to left: the box is scaled, then turned about its own centre,
    // then moved into place. Scaling last would skew a turned box.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), centre);
    if (angle != 0.0f) m = glm::rotate(m, angle, axis);
    return ModelInstance{glm::scale(m, size), glm::vec4(colour, 1.0f)};
}

}  // namespace

// The grid measures 2 x 1.4 x 2 m, which must agree with the body half sizes in spawnShredder and
// with the limits in insideBox.
void buildShredderModel(VoxelModel& m) {
    m.voxelSize = 0.1f;
    m.init(20, 14, 20);
    const glm::vec3 yellow(0.85f, 0.68f, 0.10f), black(0.08f), grey(0.45f, 0.46f, 0.50f);
    for (int y = 0; y < 14; ++y)
        for (int z = 0; z < 20; ++z)
            for (int x = 0; x < 20; ++x) {
                // The walls are two cells thick, leaving an inner width of 1.6 m. insideBox stops
                // 5 cm short of them on each side.
                const bool interior = x >= 2 && x <= 17 && z >= 2 && z <= 17;
                glm::vec3 c;
                // Halving the sum as an integer makes the slanted stripes two cells wide: sums 22
                // and 23 give 11, black, while 24 and 25 give 12, yellow.
                if (y >= 2 && !interior) c = y > 10 && ((x + y + z) / 2) % 2 == 1 ? black : yellow;
                else if (y <= 1 && !interior && (x < 2 || x > 17) && (z < 2 || z > 17)) c = grey;  // legs
                else if (y == 2 && interior) c = grey;                                           // floor
                else continue;
                m.setVoxel(x, y, z, MatMetal, c * jitter(x, y, z));
            }
    // The opening goes through both layers of the +x wall, from 0.3 to 0.6 m up and 0.6 m wide.
    // Its middle is at height 0.45, where shredPerson and grindObject release their particles.
    for (int x = 18; x <= 19; ++x)
        for (int y = 3; y <= 5; ++y)
            for (int z = 7; z <= 12; ++z) m.setVoxel(x, y, z, 0, glm::vec3(0.0f));  // the outlet slot
}

// Returns the new shredder's index, or -1 on failure. The index holds only until an earlier
// shredder is removed, since erasing shifts the later ones down.
int World::spawnShredder(const glm::vec3& p) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return -1;
    buildShredderModel(object->model);
    const float g = indoorKind(scenario.mapKind) ? terrain.groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f))
                                                 : terrain.heightAt(p.x, p.z);
    // The body's centre sits half its 1.4 m height above the ground, while s.position keeps the
    // ground point itself. The heights used elsewhere in the shredder code count from that point.
    BodySpec spec = staticObjectBody(glm::vec3(p.x, g + 0.7f, p.z), glm::vec3(1.0f, 0.7f, 1.0f));
    VoxelObject* placed = addObject(std::move(object), spec);
    if (placed == nullptr) return -1;
    Shredder s;
    s.object = placed;
    s.position = glm::vec3(p.x, g, p.z);
    shredders.list.push_back(s);
    playSound(Sfx::metal_hit, s.position, 0.8f, 0.1f);
    return int(shredders.list.size()) - 1;
}

int World::groundUpCount() const {
    int n = 0;
    for (const Shredder& s : shredders.list) n += s.count;
    // The counts of removed shredders are included, so the total does not drop when one is
    // destroyed.
    return n + shredders.removedCount;
}

void World::pruneShredders() {
    auto& list = shredders.list;
    for (size_t i = 0; i < list.size();) {
        // The flag is read through the stored pointer, so a destroyed object must still exist when
        // this runs. Its count is saved before the entry goes.
        if (list[i].object == nullptr || list[i].object->destroyed) {
            shredders.removedCount += list[i].count;
            list.erase(list.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

// One part of the person inside is cut by a short downward chainsaw shot.
void World::shredPerson(Shredder& s, Person& person, VoxelObject& part) {
    uint64_t& r = rng();
    const glm::vec3 O(s.position.x + 1.05f, s.position.y + 0.45f, s.position.z);
    // A copy of the table row, so the stronger values stay out of the player's own chainsaw.
    WeaponStats row = weaponTable[kChainsaw];
    row.crater = 2.6f;
    row.penetration = 5.0f;
    row.max_meat = 3;
    int budget = 3;
    // The position is copied before the shot, which may destroy the part; the part is not touched
    // afterwards.
    const glm::vec3 at = glm::vec3(part.transform[3]);
    // The fixed -1 keeps the vector from being zero and the cut pointing down, at most about 55
    // degrees off vertical.
    const glm::vec3 d = glm::normalize(glm::vec3(rngRange(r, -1.0f, 1.0f), -1.0f, rngRange(r, -1.0f, 1.0f)));
    const int source = weapons.damageSource;
    weapons.damageSource = kChainsaw;
    notePlayerHit(&person);
    traceShot(at - 0.3f * d, d, at, row, &budget, nullptr, 0.0f, 0.7f);
    weapons.damageSource = source;
    person.addStun(*this, 3.0f);
    s.chewTime = kBusyTime;
    // Counts cuts, not people: one person can add to it at every check.
    s.count += 1;
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 v(1.5f + 1.5f * rngFloat(r), 0.2f + rngFloat(r), 1.2f * rngFloat(r) - 0.6f);
        particles.spawnParticle(O, v, glm::vec3(0.55f, 0.06f, 0.06f) * (0.7f + 0.5f * rngFloat(r)),
                                0.02f + 0.02f * rngFloat(r), true, 1.0f, false, 0.0f);
    }
    particles.spawnBlood(O, glm::vec3(1.0f, 0.3f, 0.0f), 6, 0.4f, 1.0f, 3.0f, person.customBloodColor());
    const glm::vec3 pool = person.isZombie && person.zombieType == 2 ? glm::vec3(0.62f, 0.72f, 0.16f)
                                                                      : glm::vec3(0.5f, 0.02f, 0.02f);
    bloodPools.deposit(terrain, glm::vec3(O.x + 0.6f, s.position.y + 0.01f, O.z), 0.05f, pool);
    if (randomChance(r, 0.35f)) {
        particles.spawnDebris(O, glm::vec3(1.5f + 1.5f * rngFloat(r), 0.5f + rngFloat(r), rngFloat(r) - 0.5f),
                              glm::vec3(0.6f, 0.1f, 0.1f), 0.03f + 0.02f * rngFloat(r), true);
    }
}

// A loose object low in the box is ground: chips of its colours fly out, an
// explosive one goes off instead.
void World::grindObject(Shredder& s, VoxelObject& object) {
    uint64_t& r = rng();
    const glm::vec3 O(s.position.x + 1.05f, s.position.y + 0.45f, s.position.z);
    const VoxelModel& m = object.model;
    const int cells = m.nx * m.ny * m.nz;
    // These are ten tries, not ten chips. A try that lands on an empty cell gives nothing, and a
    // model without cells is skipped, as the modulo needs a divisor above zero.
    for (int i = 0; i < 10 && cells > 0; ++i) {
        const int k = int(rngMod(r, uint32_t(cells)));
        // Splits the number with x running fastest, then y, then z: with nx = 4 and ny = 3, 17
        // becomes x = 1, y = 1, z = 1.
        const int x = k % m.nx, y = (k / m.nx) % m.ny, z = k / (m.nx * m.ny);
        if (!m.solidAt(x, y, z)) continue;
        const glm::vec3 v(1.5f + 1.5f * rngFloat(r), 0.2f + rngFloat(r), 1.2f * rngFloat(r) - 0.6f);
        particles.spawnParticle(O, v, glm::vec3(m.voxels[size_t(m.index(x, y, z))].r, m.voxels[size_t(m.index(x, y, z))].g,
                                                      m.voxels[size_t(m.index(x, y, z))].b) / 255.0f, 0.02f + 0.02f * rngFloat(r), false, 1.0f, false, 0.0f);
    }
    // This has to follow the chips, which read their colours from the object's own model.
    if (object.explosive) explodeObject(&object, 0.05f);
    else destroyObject(object);
    s.chewTime = kBusyTime;
    s.count += 1;
}

void World::stepShredders(float dt) {
    auto& list = shredders.list;
    uint64_t& r = rng();
    for (size_t i = 0; i < list.size();) {
        if (list[i].object == nullptr || list[i].object->destroyed) {
            shredders.removedCount += list[i].count;
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The index moves on here, before the work, while the removal above leaves it in place. s
        // refers into the list, so nothing below may add or erase shredders.
        Shredder& s = list[i++];
        s.spin += (s.chewTime > 0.0f ? 14.0f : 6.0f) * dt;
        s.chewTime = std::max(s.chewTime - dt, 0.0f);
        s.checkTime -= dt;
        const glm::vec3 P = s.position;

        for (const VoxelObjectPtr& owned : objects) {
            VoxelObject* o = owned.get();
            // Parts of people are not excluded here, so they are pulled down too. The grinding
            // loop below does leave them out, as shredPerson deals with them.
            if (o == nullptr || o->destroyed || o == s.object || o->isStatic || o->vehicleBody) continue;
            if (!physics.isDynamic(o->body) || !insideBox(P, glm::vec3(o->transform[3]))) continue;
            const glm::vec3 v = physics.linearVelocity(o->body);
            // Sideways speed loses a fifth on every sub-step, and the object sinks at 1 m/s or
            // more: an upward 2 becomes -1, while a fall at -3 stays as it is.
            physics.setLinearVelocity(o->body, glm::vec3(0.8f * v.x, std::min(v.y, -1.0f), 0.8f * v.z));
            physics.addAngularImpulse(o->body, 2.0f * randomUnitVector(r));
        }

        if (s.checkTime > 0.0f) continue;
        s.checkTime = kCheckPeriod;
        for (const auto& owned : people.list) {
            Person& person = *owned;
            if (person.removed || !person.hasAnyPart()) continue;
            // The first part found inside is cut and the loop ends, so one check costs a person
            // one part. It also avoids walking on through the parts after a cut may have changed
            // them. Dead people are cut as well.
            for (VoxelObject* part : person.parts) {
                if (part == nullptr || part->destroyed || !insideBox(P, glm::vec3(part->transform[3]))) continue;
                shredPerson(s, person, *part);
                break;
            }
        }
        // An index is used and the size read anew each time, so the loop still works if grinding
        // or an explosion adds objects to the list.
        for (size_t k = 0; k < objects.size(); ++k) {
            VoxelObject* o = objects[k].get();
            if (o == nullptr || o->destroyed || o == s.object || o->ownerPerson != nullptr || o->vehicleBody ||
                o->isStatic)
                continue;
            const glm::vec3 at = glm::vec3(o->transform[3]);
            // The pull covers the box up to 1.8 m but grinding only its lower part, so an object
            // sinks to the rotors before it is broken up.
            if (!insideBox(P, at) || at.y > P.y + 0.9f) continue;
            grindObject(s, *o);
        }
    }
    shredderSound();
}

// The shredders share the chainsaw's two loop channels, so they are silent while
// the chainsaw is in hand or god's chainsaw runs.
void World::shredderSound() {
    if (audio == nullptr || shredders.list.empty() || weapons.weaponId == kChainsaw) return;
    if (god.chainsawInUse || god.chainsawCutting) return;
    const glm::vec3 me = playerPosition();
    float d = 1e9f;
    bool busy = false;
    for (const Shredder& s : shredders.list) {
        // The volume follows the nearest shredder, while one busy shredder anywhere is enough to
        // choose the cutting sound.
        d = std::min(d, glm::distance(me, s.position));
        busy = busy || s.chewTime > 0.0f;
    }
    // The two loops exclude each other through `busy`. Cutting fades from 0.9 to silence at 30 m,
    // so it is 0.45 at 15 m, where idling can no longer be heard.
    audio->setLoop(Sfx::chainsaw_cut, busy && d < 30.0f, 0.9f * std::clamp(1.0f - d / 30.0f, 0.0f, 1.0f), 0.8f);
    audio->setLoop(Sfx::chainsaw_idle, !busy && d < 15.0f, 0.4f * std::clamp(1.0f - d / 15.0f, 0.0f, 1.0f), 0.7f);
}

// Rotors and chute of every shredder: 83 boxes each, refilled every frame.
void World::fillShredderInstances(std::vector<ModelInstance>& out) const {
    out.clear();
    const glm::vec3 kX(1.0f, 0.0f, 0.0f), kZ(0.0f, 0.0f, 1.0f);
    for (const Shredder& s : shredders.list) {
        const glm::vec3 P = s.position;
        // Two rotors with a shaft and 5 x 8 teeth each make 82 boxes, and the chute is the 83rd.
        for (int k : {-1, 1}) {
            const float z = P.z + 0.3f * float(k);
            out.push_back(box(glm::vec3(P.x, P.y + 0.5f, z), glm::vec3(1.4f, 0.1f, 0.1f), glm::vec3(0.2f, 0.2f, 0.22f),
                              0.0f, kX));
            for (float offset : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f})
                for (int j = 0; j < 8; ++j) {
                    // Eight teeth about 45 degrees apart form each ring. The sign of k turns the
                    // two rotors in opposite directions.
                    const float a = 0.785f * float(j) + float(k) * s.spin;
                    // Cosine goes to y and sine to z to match a turn by the same angle about x, so
                    // the long side of each tooth points outward from the shaft.
                    const glm::vec3 at(P.x + offset, P.y + 0.5f + 0.17f * std::cos(a), z + 0.17f * std::sin(a));
                    out.push_back(box(at, glm::vec3(0.05f, 0.09f, 0.03f), glm::vec3(0.7f, 0.72f, 0.75f), a, kX));
                }
        }
        // The negative angle about z lowers the outer end, so the chute slopes away from the slot.
        out.push_back(box(glm::vec3(P.x + 1.25f, P.y + 0.3f, P.z), glm::vec3(0.7f, 0.05f, 0.6f),
                          glm::vec3(0.45f, 0.46f, 0.5f), -0.35f, kZ));
    }
}

void World::drawShredders(Renderer& renderer) {
    // The list is kept between frames, so its memory is reused when it is refilled.
    std::vector<ModelInstance>& list = renderWalk.shredderInstances;
    fillShredderInstances(list);
    if (renderWalk.shredderSet.vao == 0) return;
    renderWalk.shredderSet.setInstances(list.data(), int32_t(list.size()));
    renderer.drawInstanced(renderWalk.shredderSet);
}
