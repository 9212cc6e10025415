// Fire: single voxels of the terrain and of voxel objects that burn one by one.
//
// Every burning voxel has its own burn time from its material. The fire step runs
// every 0.1 s of simulated time from the fixed sub-step, right after the particle
// update whose ember landings it lights first. While a voxel burns it spreads to
// flammable neighbours (terrain cells climb faster than they fall and lean with
// the wind), throws embers, lights its surroundings and hurts the person whose
// body part it belongs to; when its time is up it leaves ash, charcoal, a grey
// voxel or a hole, and what a burnt-out terrain cell held is let fall at once.
// Rain refuses new fires in the open, douses burning ones and slows the spread.
//
// A terrain cell burns at most once per map (`fire.burnMarks`), an object voxel
// once per object (`VoxelObject::burningFlags`: 0 never lit, 1 burning, 2 burnt).
// Main thread only.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/FireRules.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr uint8_t kBurning = 1;
constexpr uint8_t kBurnt = 2;
constexpr float kObjectDouseRain = 0.15f;  // rain above this douses fires in the open

constexpr glm::ivec3 kSixNeighbours[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The burn mark of a terrain cell. The grid follows the terrain storage's size;
// on streamed maps a ring slot that now holds another column than the one whose
// marks it keeps starts again from zeros, so a new column can burn there.
uint8_t& burnMarkOf(FireState& fire, const Terrain& terrain, const glm::ivec3& cell) {
    if (fire.burnMarks.size() != terrain.voxels.size()) {
        fire.burnMarks.assign(terrain.voxels.size(), 0);
        fire.markedColumns.clear();
    }
    if (terrain.streamed) {
        const int32_t n = terrain.ringColumns;
        const size_t slots = size_t(n) * size_t(n);
        // Slots start at -1, -1, so the first ignition in a column finds a mismatch and wipes its
        // marks.
        if (fire.markedColumns.size() != slots) fire.markedColumns.assign(slots, glm::ivec2(-1));
        const glm::ivec2 column(cell.x / kChunkSize, cell.z / kChunkSize);
        // Columns a multiple of n apart share a slot: with n = 8, columns (10, 3) and (18, 3) both
        // give 2 + 8 * 3 = 26. The stored column tells which of them the marks belong to.
        const size_t slot = size_t(column.x % n) + size_t(n) * size_t(column.y % n);
        if (fire.markedColumns[slot] != column) {
            for (int32_t y = 0; y < terrain.ny; ++y)
                for (int32_t z = 0; z < kChunkSize; ++z)
                    for (int32_t x = 0; x < kChunkSize; ++x)
                        fire.burnMarks[size_t(terrain.cellIndex(column.x * kChunkSize + x, y,
                                                                column.y * kChunkSize + z))] = 0;
            fire.markedColumns[slot] = column;
        }
    }
    // The reference points into the vector, so it must not be kept across a later call that may
    // refill the grid.
    return fire.burnMarks[size_t(terrain.cellIndex(cell.x, cell.y, cell.z))];
}

// The centre of an object voxel in the object's own frame (metres from the grid centre).
glm::vec3 voxelCentreLocal(const VoxelModel& m, int cell) {
    const float e = m.voxelSize;
    // The index runs along x first, then y, then z. With nx = 4 and ny = 3, cell 17 is x = 1, y =
    // 4 % 3 = 1, z = 17 / 12 = 1; at a voxel size of 0.1 its x centre is 0.15 - 0.2 = -0.05.
    const int x = cell % m.nx, y = (cell / m.nx) % m.ny, z = cell / (m.nx * m.ny);
    return glm::vec3((float(x) + 0.5f) * e - float(m.nx) * e * 0.5f, (float(y) + 0.5f) * e - float(m.ny) * e * 0.5f,
                     (float(z) + 0.5f) * e - float(m.nz) * e * 0.5f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Ignition
// ---------------------------------------------------------------------------
bool World::igniteTerrainCell(const glm::ivec3& cell) {
    // At the cap new fires are refused, not queued; the caller gets the same false as for a cell
    // that cannot burn.
    if (fire.burningCells.size() >= size_t(kMaxBurningCells)) return false;
    if (!terrain.isCellValid(cell.x, cell.y, cell.z)) return false;
    const glm::vec3 centre = terrain.voxelCenter(cell);
    const float rain = scenario.environment.rain;
    if (rain > 0.1f && cellOpenToSky(centre.y, terrain.heightAt(centre.x, centre.z)) &&
        rngFloat(rng()) < rainRefusalChance(rain))
        return false;
    const MaterialInfo& info = materialInfo(terrain.cellAt(cell.x, cell.y, cell.z));
    if (!(info.flammability > 0.0f)) return false;
    // Looked up only after the validity check, because burnMarkOf indexes the grid with the cell
    // as it comes.
    uint8_t& mark = burnMarkOf(fire, terrain, cell);
    if (mark != 0) return false;
    // Set at ignition and not changed when the fire ends, so one value covers both burning and
    // burnt cells.
    mark = 1;
    // 0.7 to 1.4 times the material's time, so a 10 s material burns for 7 to 14 s and neighbours
    // lit together do not go out together.
    const float burnTime = info.burnTime * (0.7f + 0.7f * rngFloat(rng()));
    fire.burningCells.push_back(BurningCell{cell, centre, 0.0f, burnTime});
    return true;
}

// Tries the cell 0.1 m below the point first, which for something lying on a surface is the
// surface itself, then the six neighbours of the point's own cell. It stops at the first cell that
// takes fire, so one call lights at most one.
bool World::igniteTerrainNear(const glm::vec3& point) {
    if (igniteTerrainCell(terrain.worldToCell(point - glm::vec3(0.0f, 0.1f, 0.0f)))) return true;
    const glm::ivec3 cell = terrain.worldToCell(point);
    for (const glm::ivec3& offset : kSixNeighbours)
        if (igniteTerrainCell(cell + offset)) return true;
    return false;
}

// Does nothing when the cap is reached, the index is outside the grid, the material does not burn
// or the voxel was lit before. Callers can therefore pass the same index twice without harm.
void World::igniteObjectVoxel(VoxelObject& object, int voxel) {
    if (fire.burningVoxelCount >= kMaxBurningObjectVoxels) return;
    VoxelModel& m = object.model;
    if (voxel < 0 || voxel >= m.cellCount()) return;
    Voxel& v = m.voxels[size_t(voxel)];
    const MaterialInfo& info = materialInfo(v.material);
    if (!(info.flammability > 0.0f)) return;
    // The flags are made on the first ignition. If the model's cell count has changed since, the
    // old indices no longer fit and all of them start again from 0.
    if (object.burningFlags.size() != size_t(m.cellCount())) object.burningFlags.assign(size_t(m.cellCount()), 0);
    uint8_t& state = object.burningFlags[size_t(voxel)];
    if (state != 0) return;
    state = kBurning;
    const float burnTime = info.burnTime * (0.7f + 0.6f * rngFloat(rng()));
    object.burningVoxels.push_back(BurningVoxel{voxel, 0.0f, burnTime});
    // Counted at once, so that several ignitions before the next fire step still run into the cap.
    fire.burningVoxelCount += 1;
    v.r = scorchChannel(v.r, 0.15f);
    v.g = scorchChannel(v.g, 0.04f);
    v.b = scorchChannel(v.b, 0.01f);
    object.meshDirty = true;
}

// Finds the first voxel along a world-space ray and tries to light the 3 x 3 x 3 block around it.
// Returns how many voxels caught fire, which is 0 for an empty model, a zero direction or a miss.
int World::igniteObjectAlongRay(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction) {
    const VoxelModel& m = object.model;
    if (m.cellCount() == 0) return 0;
    const glm::mat4 inverse = glm::inverse(physics.bodyTransform(object.body));
    const float e = m.voxelSize;
    const glm::vec3 size = glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * e;
    // Starts 0.1 m before the given point, so that a point on or just under the surface still
    // meets the outer voxel.
    const glm::vec3 local = glm::vec3(inverse * glm::vec4(point - direction * 0.1f, 1.0f));
    // The body's frame has its origin at the grid centre, while the raycast wants grid units from
    // the corner. For 10 voxels of 0.1 a local x of -0.5 becomes 0 and 0 becomes 5.
    const glm::vec3 origin = (local + size * 0.5f) / e;
    const glm::vec3 localDirection = glm::mat3(inverse) * direction;
    // Normalising a zero vector would send NaN into the raycast.
    if (glm::dot(localDirection, localDirection) < 1e-12f) return 0;
    glm::ivec3 hit;
    float t = 0.0f;
    if (!m.raycast(origin, glm::normalize(localDirection), 50.0f, hit, t)) return 0;

    // igniteObjectVoxel reports nothing back, so the result is read from how much the list has
    // grown.
    const size_t before = object.burningVoxels.size();
    uint64_t& state = rng();
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const glm::ivec3 c = hit + glm::ivec3(dx, dy, dz);
                if (!m.inside(c.x, c.y, c.z)) continue;
                const int index = m.index(c.x, c.y, c.z);
                const Voxel& v = m.voxels[size_t(index)];
                if (!v.solid()) continue;
                // The hit voxel catches with its full flammability as the chance, the ones around
                // it with half: 0.6 gives 60 % and 30 %.
                const float w = (dx == 0 && dy == 0 && dz == 0) ? 1.0f : 0.5f;
                if (materialInfo(v.material).flammability * w > rngFloat(state)) igniteObjectVoxel(object, index);
            }
    return int(object.burningVoxels.size() - before);
}

// Lights at most one voxel on each of the listed parts, leaving out those that are missing,
// destroyed or empty. From there burnObjects spreads the fire and passes the harm on to the
// person.
void World::ignitePerson(Person& person) {
    static constexpr int kParts[] = {3, 2, 1, 4, 6};  // head, chest, abdomen, upper arms
    for (const int part : kParts) {
        VoxelObject* object = person.parts[size_t(part)];
        if (object == nullptr || object->destroyed || object->model.cellCount() == 0) continue;
        const int voxel = pickVoxel(object->model, rng(), 6, false);
        if (voxel >= 0) igniteObjectVoxel(*object, voxel);
    }
}

// ---------------------------------------------------------------------------
// The fire step
// ---------------------------------------------------------------------------
void World::updateFire(float dt) {
    // Stands ahead of the timer check, so a landing is handled on the call it arrives with and
    // does not wait for the next fire step.
    for (const glm::vec3& landing : particles.emberLandings) igniteTerrainNear(landing);
    fire.fireTimer += dt;
    if (fire.fireTimer < kFireStepLength) return;
    // The step uses the time really gathered, overshoot included, which is why the timer can go
    // back to plain zero. With calls of 0.04 s the third one burns with T = 0.12. The chances
    // below are scaled by T to match.
    const float T = fire.fireTimer;
    fire.fireTimer = 0.0f;

    // One budget for both walks, passed by reference: objects draw on it first and the terrain
    // gets what they leave.
    int emberBudget = kFireEmberBudget;
    // Rebuilt on each fire step and left alone in between, so appendFireLights has lights to hand
    // out on every frame.
    fire.fireLights.clear();
    fire.burningVoxelCount = 0;
    burnObjects(T, emberBudget);
    burnTerrain(T, emberBudget);
}

void World::burnObjects(float T, int& emberBudget) {
    const float rain = scenario.environment.rain;
    uint64_t& state = rng();
    // Pieces split off during the walk join the list behind it with nothing burning.
    for (size_t k = 0; k < objects.size(); ++k) {
        VoxelObject& object = *objects[k];
        if (object.destroyed || object.burningVoxels.empty()) continue;
        VoxelModel& m = object.model;
        // The neighbour test below indexes the flags by cell, so they must match the grid before
        // the walk begins.
        if (object.burningFlags.size() != size_t(m.cellCount())) object.burningFlags.assign(size_t(m.cellCount()), 0);
        const glm::mat4& X = object.transform;
        const glm::vec3 position(X[3]);
        // Decided once for the whole object from its origin, not per voxel. The half metre lets an
        // object whose origin lies slightly below the column's height still count as outdoors.
        const bool openToRain =
            rain > kObjectDouseRain && position.y + 0.5f >= terrain.heightAt(position.x, position.z);
        const float e = m.voxelSize;

        int n = 0;
        glm::vec3 sum(0.0f);
        bool lostVoxel = false;
        std::vector<int>& candidates = fire.objectCandidates;
        candidates.clear();
        std::vector<BurningVoxel>& list = object.burningVoxels;
        for (size_t i = 0; i < list.size();) {
            BurningVoxel& burning = list[i];
            float elapsed = burning.elapsed + T;
            // Dousing ages the voxel to its end, so it takes the normal burnt-out path below and
            // cannot be lit again. With rain 0.5 and T = 0.1 the chance is 10 % per step.
            if (openToRain && rngFloat(state) < T * rain * 2.0f) elapsed = std::max(elapsed, burning.burnTime);
            const bool inGrid = burning.cell >= 0 && burning.cell < m.cellCount();
            if (!inGrid || !m.voxels[size_t(burning.cell)].solid()) {  // shot or cut away
                // The last entry takes the freed slot and i stays put, so the moved entry is
                // handled next. The order of the list is not kept.
                list[i] = list.back();
                list.pop_back();
                continue;
            }
            Voxel& v = m.voxels[size_t(burning.cell)];
            // Counts voxels that burn out in this step too, so the glow and the harm still include
            // their last moments.
            ++n;
            const glm::vec3 centre = glm::vec3(X * glm::vec4(voxelCentreLocal(m, burning.cell), 1.0f));
            sum += centre;

            if (emberBudget > 0 && rngFloat(state) < 0.55f) {
                const glm::vec3 at = centre + randomUnitVector(state) * (e * 0.5f);
                const glm::vec3 velocity = randomUnitVector(state) * 0.4f + glm::vec3(0.0f, 0.6f, 0.0f);
                const float size = 0.03f + 0.025f * rngFloat(state);
                const float life = 0.6f + 0.5f * rngFloat(state);
                particles.spawnEmber(at, velocity, size, life);
                --emberBudget;
            }

            const glm::ivec3 c(burning.cell % m.nx, (burning.cell / m.nx) % m.ny, burning.cell / (m.nx * m.ny));
            for (const glm::ivec3& offset : kSixNeighbours) {
                const glm::ivec3 q = c + offset;
                if (!m.inside(q.x, q.y, q.z)) continue;
                const int index = m.index(q.x, q.y, q.z);
                const float f = materialInfo(m.voxels[size_t(index)].material).flammability;
                // Both burning and burnt voxels are left out. Two burning neighbours may still
                // offer the same index; the second ignition then finds the flag set and returns.
                if (!(f > 0.0f) || object.burningFlags[size_t(index)] != 0) continue;
                // A neighbour with flammability 0.5 catches with 0.5 * 0.9 * 0.1 = 4.5 % in a step
                // of 0.1 s, and each burning voxel beside it gives another draw.
                if (rngFloat(state) < f * 0.9f * T) candidates.push_back(index);
            }

            if (elapsed >= burning.burnTime) {
                object.burningFlags[size_t(burning.cell)] = kBurnt;
                const uint8_t grey = burntGrey(rngFloat(state));
                v.r = v.g = v.b = grey;
                const uint8_t material = v.material;
                bool goes = false;
                // Wood vanishes in 45 % of cases, cloth, hair and plaster in 80 %; any other
                // material always stays behind as a grey voxel.
                if (material == MatWood) goes = rngFloat(state) < 0.45f;
                else if (material == MatCloth || material == MatHair || material == MatPlaster) goes = rngFloat(state) < 0.8f;
                if (goes) {
                    v.material = 0;
                    // Only noted here. Splitting at once could change the grid and the burning
                    // list while this loop is still walking them.
                    lostVoxel = true;
                }
                object.meshDirty = true;
                list[i] = list.back();
                list.pop_back();
                continue;
            }
            burning.elapsed = elapsed;
            ++i;
        }

        // Lit after the walk because igniteObjectVoxel appends to the same list: growing it
        // earlier could leave the reference to the current entry dangling, and new fires would
        // already age in this step.
        for (const int index : candidates) igniteObjectVoxel(object, index);
        fire.burningVoxelCount += int(list.size());

        // Guards the division and keeps an object whose entries were all shot away from glowing.
        // Each burning object gives one light at the mean of its voxels, however many burn.
        if (n > 0) {
            const glm::vec3 c = sum / float(n);
            const FireGlow glow = objectFireGlow(n);
            const float d = glow.intensity;
            fire.fireLights.push_back(
                PointLight{c + glm::vec3(0.0f, 0.2f, 0.0f), glm::vec3(d, 0.35f * d, 0.08f * d), glow.radius});
            object.crackleTimer -= T;
            if (object.crackleTimer <= 0.0f) {
                object.crackleTimer = 1.5f + rngFloat(state);
                // Ten burning voxels give a volume of 0.5, and from 35 on it stays at 1. The timer
                // above leaves 1.5 to 2.5 s between crackles.
                if (audio) audio->play(Sfx::fire_crackle, c, std::min(0.3f + 0.02f * float(n), 1.0f), 0.15f, 1.0f);
            }
            // Harm goes to the owner of a body part, or else to the balancer the part belongs to;
            // n and T let it grow with the size of the fire and the length of the step.
            if (object.ownerPerson != nullptr && object.bodyPart >= 0) {
                object.ownerPerson->burn(*this, object.bodyPart, n, T);
            } else if (object.balancerPart) {
                if (Balancer* balancer = findBalancerByPart(object)) burnBalancer(*balancer, n, T);
            }
        }
        // Comes last, once the light, the sound and the harm have used the object as it was during
        // the walk.
        if (lostVoxel) splitObject(object);
    }
}

void World::burnTerrain(float T, int& emberBudget) {
    const float rain = scenario.environment.rain;
    const glm::vec3 wind = scenario.wind;
    uint64_t& state = rng();
    std::vector<BurningCell>& cells = fire.burningCells;
    std::vector<glm::ivec3>& candidates = fire.terrainCandidates;
    VoxelList& removed = fire.removedCells;
    candidates.clear();
    removed.clear();
    // Shares the remaining budget over the whole list, so the first entries do not use it all up:
    // 12 embers left for 48 cells give each a chance of 0.25. The lower bound of 1 avoids dividing
    // by zero when nothing burns.
    const float emberChance = std::min(1.0f, float(emberBudget) / float(std::max<size_t>(1, cells.size())));

    for (size_t i = 0; i < cells.size();) {
        BurningCell& burning = cells[i];
        burning.elapsed += T;
        // As with objects, dousing only moves the cell to the end of its burn time. It can still
        // spread in this step before the burnt-out branch takes it. With rain 0.5 and T = 0.1 the
        // chance is 15 %.
        if (rain > kObjectDouseRain &&
            cellOpenToSky(burning.centre.y, terrain.heightAt(burning.centre.x, burning.centre.z)) &&
            rngFloat(state) < T * rain * 3.0f)
            burning.elapsed = burning.burnTime;
        const glm::ivec3 cell = burning.cell;
        const uint8_t material = terrain.cellAt(cell.x, cell.y, cell.z);
        // The cell was emptied by something else while it burned. It leaves the list without
        // embers, spread or a place among the removed cells.
        if (material == 0) {
            cells[i] = cells.back();
            cells.pop_back();
            continue;
        }

        if (emberBudget > 0 && rngFloat(state) < emberChance) {
            const glm::vec3 at = burning.centre + randomUnitVector(state) * 0.12f;
            const glm::vec3 velocity = randomUnitVector(state) * 0.3f + glm::vec3(0.0f, 0.8f, 0.0f);
            const float size = 0.04f + 0.03f * rngFloat(state);
            const float life = 0.6f + 0.5f * rngFloat(state);
            particles.spawnEmber(at, velocity, size, life);
            --emberBudget;
        }
        // Only every tenth place in the list gives a light, which keeps a large fire from flooding
        // the light list: with 25 cells and none removed, places 0, 10 and 20.
        if (i % 10 == 0)
            fire.fireLights.push_back(
                PointLight{burning.centre + glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(1.6f, 0.56f, 0.128f), 5.0f});

        for (const glm::ivec3& offset : kTerrainSpreadOffsets) {
            const glm::ivec3 q = cell + offset;
            const float f = materialInfo(terrain.cellAt(q.x, q.y, q.z)).flammability;
            if (!(f > 0.0f)) continue;
            // Burn marks are not looked at here. Cells already lit, offered twice or outside the
            // terrain are turned away by igniteTerrainCell after the walk.
            if (rngFloat(state) < terrainSpreadChance(offset, f, T, wind, rain)) candidates.push_back(q);
        }

        if (burning.elapsed >= burning.burnTime) {
            uint8_t& stored = terrain.voxels[size_t(terrain.cellIndex(cell.x, cell.y, cell.z))];
            // Grass turns to ash, leaves and charcoal vanish, and wood becomes empty or charcoal
            // with equal chance. Any other material keeps its cell unchanged and merely stops
            // burning. Charcoal left by wood does not catch again, because the cell's mark
            // remains.
            uint8_t after = material;
            if (material == MatGrass) after = MatAsh;
            else if (material == MatLeaves || material == MatCharcoal) after = 0;
            else if (material == MatWood) after = rngFloat(state) < 0.5f ? 0 : MatCharcoal;
            if (after != material) {
                stored = after;
                terrain.markDirty(cell, after == 0);
                if (after == 0) removed.push_back(cell);
            }
            cells[i] = cells.back();
            cells.pop_back();
            continue;  // the burn mark stays
        }
        ++i;
    }

    // Waits until the walk is over, since igniteTerrainCell appends to the list being walked and
    // could invalidate the reference to the current cell.
    for (const glm::ivec3& cell : candidates) igniteTerrainCell(cell);
    // All cells emptied in this step are passed on together, so what hung on several of them is
    // judged with every one already gone.
    if (!removed.empty()) releaseLooseTerrain(removed, true);
}

// ---------------------------------------------------------------------------
// Clearing, lights and queries
// ---------------------------------------------------------------------------
void World::clearFireState() {
    // Leaves the burn marks and the burning lists of the objects alone; clearBurnMarks handles the
    // marks.
    fire.burningCells.clear();
    fire.fireLights.clear();
    fire.burningVoxelCount = 0;
    fire.fireTimer = 0.0f;
    // Station fires still waiting and the count of blown pumps belong to the map
    // they started on: a new level starts with none, so its tank blast counts
    // only its own pumps.
    objectDamage.pumpFires.clear();
    objectDamage.pumpsBlown = 0;
}

void World::clearBurnMarks() {
    // Cells still burning must go together with their marks: with the marks wiped, a burning cell
    // could be lit a second time and stand in the list twice.
    fire.burningCells.clear();
    fire.burnMarks.clear();  // keeps its storage: the next map's first ignition refills it
    fire.markedColumns.clear();
}

void World::appendFireLights(std::vector<PointLight>& lights) const {
    lights.insert(lights.end(), fire.fireLights.begin(), fire.fireLights.end());
}

int World::burningCellCount() const { return int(fire.burningCells.size()); }

// Counts from the objects' own lists instead of the running total that the ignition cap uses, and
// leaves out destroyed objects.
int World::burningObjectVoxelCount() const {
    int count = 0;
    for (const VoxelObjectPtr& object : objects)
        if (!object->destroyed) count += int(object->burningVoxels.size());
    return count;
}

int World::objectVoxelCount() const {
    int count = 0;
    for (const VoxelObjectPtr& object : objects) {
        // Body parts and things being held are left out, so only free-standing objects count.
        if (object->destroyed || object->ownerPerson != nullptr || object->holder != nullptr) continue;
        count += object->model.countSolid();
    }
    return count;
}

// Besides finding a tree it sets it on fire. It searches rings 1 m apart from 2 to 39 m, with 24
// samples each, and takes the first column whose top cell is leaves. At 39 m the samples lie about
// 10 m apart, so a tree between them can be missed. When nothing is found, origin is left
// untouched.
bool World::findNearestTree(const glm::vec3& centre, glm::vec3& origin) {
    for (int radius = 2; radius <= 39; ++radius) {
        for (int i = 0; i < 24; ++i) {
            const float a = float(i) * 6.2831f / 24.0f;
            const float x = centre.x + std::cos(a) * float(radius);
            const float z = centre.z + std::sin(a) * float(radius);
            // The 0.1 m step down lands inside the topmost cell instead of in the air above it.
            const glm::ivec3 top = terrain.worldToCell(glm::vec3(x, terrain.heightAt(x, z) - 0.1f, z));
            if (terrain.cellAt(top.x, top.y, top.z) != MatLeaves) continue;
            // Tries 12 cells, three wide and four deep from the top. Rain or the cap may refuse
            // them, yet the tree is still reported as found.
            for (int k = -1; k <= 1; ++k)
                for (int j = 0; j <= 3; ++j) igniteTerrainCell(top + glm::ivec3(k, -j, 0));
            origin = terrain.voxelCenter(top);
            return true;
        }
    }
    return false;
}
