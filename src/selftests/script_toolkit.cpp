// Screenshot namers, god-camera key latches and pose / camera measures of the scripts.
#include "selftests/script_toolkit.h"

#include "app/input_actions.h"

#include "animals/Quadruped.h"
#include "ui/hud/HudState.h"
#include "god/GodInput.h"
#include "voxel/Materials.h"
#include "weapons/Accessory.h"
#include "world/PlayerInput.h"
#include "world/World.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

// ---------------------------------------------------------------------------
// A script's frame
// ---------------------------------------------------------------------------

ScriptFrame scriptFrame(ScenarioContext& ctx, ScriptClock& clock, Invulnerable protect) {
    World& world = *ctx.world;
    // The clock starts itself on the first call, so the script's first frame reads exactly 0 and
    // an event at time 0 fires there when the step is positive.
    const double elapsed = clock.elapsed(ctx.now);
    // The flag is only set here and not cleared by any other value of `protect`: once a frame has
    // asked for protection, a later frame without it leaves the player as it was.
    if (protect == Invulnerable::Yes) world.selfTest.playerInvulnerable = true;
    return ScriptFrame{ctx, world, elapsed, Crossed(elapsed, ctx.dt)};
}

// Builds on the plain frame and adds a namer over the caller's `shots`. That counter must outlive
// the frame, typically as a static of the script, or each frame's pictures would start again from
// the same number.
ScriptShotFrame scriptFrame(ScenarioContext& ctx, ScriptClock& clock, const char* prefix, int& shots,
                            Invulnerable protect) {
    const ScriptFrame f = scriptFrame(ctx, clock, protect);
    return ScriptShotFrame{f.ctx, f.world, f.elapsed, f.crossed, ShotNamer(*ctx.capturePath, *ctx.outDir, prefix, shots)};
}

// ---------------------------------------------------------------------------
// Screenshot namers
// ---------------------------------------------------------------------------

void ShotNamer::operator()(std::string_view name) const {
    // The namer is const yet changes the caller's path and counter, which it writes through. No
    // separator is inserted, so the prefix brings its own: directory "out", prefix "/god", counter
    // 3 and name "tree" give "out/god3_tree.bmp". A second call in one frame replaces the first
    // path but still uses up a number.
    capturePath_ = outDir_;
    capturePath_ += prefix_;
    capturePath_ += std::to_string(counter_);
    capturePath_ += '_';
    capturePath_ += name;
    capturePath_ += ".bmp";
    ++counter_;
}

// Shares the counter with the named form, so mixing both in one script still gives distinct,
// rising numbers.
void ShotNamer::operator()() const {
    capturePath_ = outDir_;
    capturePath_ += prefix_;
    capturePath_ += std::to_string(counter_);
    capturePath_ += ".bmp";
    ++counter_;
}

// Nothing is added around the name: it has to carry its leading slash and its ".bmp" itself,
// unlike the names given to a ShotNamer.
void captureFrame(ScenarioContext& ctx, std::string_view name) {
    *ctx.capturePath = *ctx.outDir;
    *ctx.capturePath += name;
}

void stagedCapture(ScenarioContext& ctx, StageTimeline& stages, double elapsed, std::span<const double> times,
                   const char* prefix) {
    // The file number is the stage's index in `times`, counted from 0. On a frame without a due
    // stage the capture path is left alone, so another capture request made earlier in the frame
    // survives.
    const int k = stages.take(elapsed, times);
    if (k >= 0) *ctx.capturePath = *ctx.outDir + prefix + std::to_string(k) + ".bmp";
}

ShotNamer godShot(std::string& capturePath, const std::string& outDir) {
    // One counter for the whole process: every caller of this function draws from the same
    // sequence, so god pictures of different scripts do not overwrite each other.
    static int counter = 0;
    return ShotNamer(capturePath, outDir, "/god", counter);
}

// ---------------------------------------------------------------------------
// Key latches
// ---------------------------------------------------------------------------

bool KeyPressLatch::pressed(int code, bool down) {
    // Codes outside the table are never pressed; this also catches GLFW's unknown key, which is
    // -1.
    if (code < 0 || code >= static_cast<int>(wasDown_.size())) return false;
    bool& was = wasDown_[static_cast<std::size_t>(code)];
    // Only the change from up to down counts: the states up, down, down, up, down give false,
    // true, false, false, true. The state is stored on every call, so a key must be polled while
    // it is up too, or its next press goes unnoticed.
    const bool edge = down && !was;
    was = down;
    return edge;
}

namespace {

// All god keys share this one latch. Asking twice for the same key in one frame gives true at most
// once, because the first call has already stored it as down.
KeyPressLatch& godLatches() {
    static KeyPressLatch latches;
    return latches;
}

// Through the shell's copy of the frame's keys: another reader of the same key
// in the frame (Space is also the jump) sees the same tap.
bool keyDown(GLFWwindow* window, int key) {
    // Without a window every key reads as up, which also releases its latch when the answer is
    // passed on to `pressed`.
    if (window == nullptr || key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) return false;
    return isBindingDown(window, key);
}

}  // namespace

// Reads the level, not the edge, and leaves the latches untouched, so it can be combined with
// `godKeyPressed` on the same key.
float godKeyAxis(GLFWwindow* window, int key) { return keyDown(window, key) ? 1.0f : 0.0f; }

bool godKeyPressed(GLFWwindow* window, int key) { return godLatches().pressed(key, keyDown(window, key)); }

void settleGodKeys(GLFWwindow* window) {
    // The results are dropped on purpose; the calls matter for what they store. A key held at this
    // moment is recorded as down and gives no press until it has been released and pushed again.
    for (int key = GLFW_KEY_SPACE; key <= GLFW_KEY_LAST; ++key) godLatches().pressed(key, keyDown(window, key));
}

bool godComboPressed(int combo, bool down) {
    if (combo < 0 || combo >= KeyPressLatch::kComboCount) return false;
    return godLatches().comboPressed(combo, down);
}

// ---------------------------------------------------------------------------
// Measures
// ---------------------------------------------------------------------------

PoseMeasures measurePose(const std::array<glm::vec3, 14>& parts) {
    // Positions in the part array. The measures hold only while the caller fills the array in this
    // same order.
    enum { Pelvis = 0, Chest = 2, ForearmA = 5, ForearmB = 7, ThighA = 8, ShinA = 9, ThighB = 11, ShinB = 12 };
    // From thigh B to thigh A. With A towards +x of B and the chest above the pelvis, the cross
    // product of side and up points to +z, the body's forward; swapping the thighs would flip the
    // sign of both measures.
    const glm::vec3 side = parts[ThighA] - parts[ThighB];
    const glm::vec3 up = parts[Chest] - parts[Pelvis];
    const glm::vec3 across = glm::cross(side, up);
    // The length is also zero when the hip line and the spine are parallel. The test is written as
    // a negated "greater than" so that a NaN length takes the early return as well.
    const float len = glm::length(across);
    // A collapsed body has no facing; normalising would print NaN.
    if (!(len > 1e-6f)) return {};
    const glm::vec3 forward = across / len;

    PoseMeasures m;
    // Signed distance of the midpoint between the shins from the pelvis, positive in front. One
    // shin 0.4 ahead and the other 0.2 behind give 0.1, so a stride largely cancels out while two
    // bent knees add up.
    m.kneesForward = glm::dot((parts[ShinA] + parts[ShinB]) * 0.5f - parts[Pelvis], forward);
    // Forward is perpendicular to the line from pelvis to chest, so leaning the torso does not by
    // itself count as reaching out with the hands.
    m.handsForward = glm::dot((parts[ForearmA] + parts[ForearmB]) * 0.5f - parts[Chest], forward);
    return m;
}

void printPoseLine(const char* name, int pose, float tone, const PoseMeasures& m) {
    std::printf("%s: pose=%d tono=%.2f rodillas_adelante=%.2f manos_adelante=%.2f\n", name, pose,
                static_cast<double>(tone), static_cast<double>(m.kneesForward),
                static_cast<double>(m.handsForward));
}

PhotoCameraAim aimPhotoCamera(const glm::vec3& eye, const glm::vec3& target, float fovDegrees) {
    PhotoCameraAim aim;
    aim.position = eye;
    aim.fovDegrees = fovDegrees;
    const glm::vec3 toward = target - eye;
    const float len = glm::length(toward);
    // With the eye on the target there is no direction to derive; position and field of view are
    // already set and the angles keep their defaults.
    if (!(len > 1e-6f)) return aim;
    const glm::vec3 d = toward / len;
    // Yaw is measured from +z towards +x: a target straight along +z gives 0, one along +x gives a
    // quarter turn.
    aim.yaw = std::atan2(d.x, d.z);
    // Rounding can leave a unit vector's component slightly above 1, for which asin would return
    // NaN.
    aim.pitch = std::asin(glm::clamp(d.y, -1.0f, 1.0f));
    return aim;
}

void aimPhotoCamera(PhotoMode& photo, const glm::vec3& eye, const glm::vec3& target, float fovDegrees) {
    const PhotoCameraAim aim = aimPhotoCamera(eye, target, fovDegrees);
    photo.position = aim.position;
    photo.yaw = aim.yaw;
    photo.pitch = aim.pitch;
    photo.fov = aim.fovDegrees;
}

glm::vec3 groundDirection(const glm::vec3& d) {
    const glm::vec3 flat(d.x, 0.0f, d.z);
    const float len = glm::length(flat);
    // Drops the height and rescales: (3, 5, 4) becomes (0.6, 0, 0.8). A vertical or zero vector
    // has no ground direction and gives +z, so callers always get a unit vector.
    return len > 1e-4f ? flat / len : glm::vec3(0.0f, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Helpers over a running World
// ---------------------------------------------------------------------------

void printPose(const World& world, const Person* person, const char* name) {
    std::array<glm::vec3, 14> parts{};
    for (int i = 0; i < 14; ++i) parts[size_t(i)] = world.bodyPartPosition(person, i);
    printPoseLine(name, world.personPoseState(person), world.personTone(person), measurePose(parts));
}

void aimDroneAtPerson(World& world, int n) {
    glm::vec3 position(0.0f);
    // Without a living person number `n` the drone is aimed at the world's origin instead of
    // keeping its earlier aim point.
    if (!world.livingPersonPosition(n, position)) position = glm::vec3(0.0f);
    world.setDroneAimPoint(glm::vec2(position.x, position.z));
}

glm::vec3 robotFacingPoint(const glm::vec3& cameraEye, const glm::vec3& leanEye, const glm::vec3& target) {
    // Shifts the target by the offset between the two eyes, so that the line from the camera eye
    // runs parallel to the one from the leaning eye to the target. Camera eye (0, 2, 0), leaning
    // eye (1, 2, 0) and target (1, 2, 10) give (0, 2, 10).
    return cameraEye + (target - leanEye);
}

void faceRobotAt(World& world, const glm::vec3& target) {
    world.faceRobotToward(robotFacingPoint(world.cameraEye(), world.leanEyePosition(), target));
}

int fitAccessoriesNamed(std::span<const Accessory> defs, std::string_view name,
                        const std::function<void(int slot, int index)>& fit) {
    for (size_t i = 0; i < defs.size(); ++i) {
        // The search goes on after a match, so every accessory with this name is fitted, each in
        // the slot its type names.
        if (defs[i].key == name) fit(defs[i].type, static_cast<int>(i));
    }
    // The size of the table, not the number fitted: an unknown name returns the same value as a
    // known one.
    return static_cast<int>(defs.size());
}

int fitAccessoryByName(World& world, int weaponId, std::string_view name) {
    return fitAccessoriesNamed(world.accessoryDefinitions(), name,
                               [&](int slot, int index) { world.setAttachment(weaponId, slot, index); });
}

Ref<Person> spawnHeldPerson(World& world, bool zombie, const glm::vec3& at, bool soldier) {
    return Ref<Person>(world.spawnPerson(zombie, at, soldier, 0, -1));
}

bool holdsPerson(const World& world, const Ref<Person>& person) { return world.hasPerson(person); }

bool holdsObject(const World& world, const VoxelObject* object) {
    if (object == nullptr) return false;
    // The pointer is only compared until it turns up in the world's list, and read after that, so
    // a script may ask about an object the world has already dropped.
    for (const VoxelObjectPtr& listed : world.objects)
        if (listed.get() == object) return !object->destroyed;
    return false;
}

bool watcherSeesPlayer(const World& world, const Ref<Person>& watcher) {
    // Membership is checked first because the calls after it work on the raw pointer.
    if (!world.hasPerson(watcher) || !world.isPersonAlive(watcher.get())) return false;
    // The sight line starts 1.6 above the person's position, about eye height, and ends at the
    // player's camera.
    const glm::vec3 from = world.personPosition(watcher.get()) + glm::vec3(0.0f, 1.6f, 0.0f);
    return world.personHasLineOfSight(watcher.get(), from, world.cameraEye());
}

bool godLookAtPart(World& world, int n, int part, const glm::vec3& offset) {
    glm::vec3 p(0.0f);
    // On failure the god camera stays where it was, so the caller can try another part or person.
    if (!world.personPartPosition(n, part, p)) return false;
    world.setGodCamera(p + offset, p);
    return true;
}

void godAimTool(World& world, GodInput& input, const glm::vec3& centre, const glm::vec3& offset, int category,
                int tool) {
    const glm::vec3 look = centre + offset;
    // The camera sits 7 above and 6 along +z from the point looked at: centre (10, 0, 10) with
    // offset (1, 0, 0) looks at (11, 0, 10) from (11, 7, 16).
    world.setGodCamera(look + glm::vec3(0.0f, 7.0f, 6.0f), look);
    input.cursor = glm::vec2(0.0f);
    input.slot = category;
    input.toolIndex = tool;
    // Held and pressed are set together, so calling this every frame presents a fresh press each
    // time, not one long hold.
    input.primaryHeld = true;
    input.primaryPressed = true;
}

// ---------------------------------------------------------------------------
// Terms of the weapon and tool tests
// ---------------------------------------------------------------------------

void shootAt(World& world, const glm::vec3& point, int weapon) {
    // The view has to turn before the shot is fired, or the shot would leave along the previous
    // aim.
    world.lookAtPoint(point);
    world.fireWeaponAs(weapon);
}

void pressFire(PlayerInput& input) {
    input.firePressed = true;
    input.fireHeld = true;
}

void pressAim(PlayerInput& input) {
    input.aimPressed = true;
    input.aimHeld = true;
}

void lookAt(World& world, const glm::vec3& point) { world.lookAtPoint(point); }

void placePlayer(World& world, const glm::vec3& at, const glm::vec3& lookingAt) {
    world.placePlayerLookingAt(at, lookingAt);
}

void fixedCameraOn(World& world, const glm::vec3& eye, const glm::vec3& target) {
    world.setFixedCamera(true, eye, target);
}

void fixedCameraOff(World& world) { world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f)); }

GroundAxes groundAxes(const World& world) {
    GroundAxes axes;
    axes.forward = groundDirection(world.viewDirection());
    // Equal to forward crossed with up: forward (0, 0, 1) gives side (-1, 0, 0), the viewer's
    // right. It stays a unit vector because forward is flat and of unit length.
    axes.side = glm::vec3(-axes.forward.z, 0.0f, axes.forward.x);
    return axes;
}

Ref<Person> spawnCivilian(World& world, const glm::vec3& at) { return Ref<Person>(world.spawnPersonAs(at, 0)); }

Ref<Person> standingCivilian(World& world, const glm::vec3& at, const glm::vec3& facing) {
    Ref<Person> person = spawnCivilian(world, at);
    // If no person came back there is nothing to turn, and the empty reference is returned for the
    // caller to test.
    if (Person* p = person.get()) {
        p->hasLookPoint = true;
        p->lookPoint = glm::vec2(facing.x, facing.z);
    }
    return person;
}

glm::vec3 bodyPoint(const World& world, const Ref<Person>& person) {
    // A missing person reads as the origin, so check `holdsPerson` first where that difference
    // matters.
    return holdsPerson(world, person) ? person->bodyPosition(world) : glm::vec3(0.0f);
}

bool partPoint(const World& world, const Ref<Person>& person, int part, glm::vec3& point) {
    // `point` is written only when the result is true; on every failure it keeps the caller's
    // value.
    if (!holdsPerson(world, person) || part < 0 || part >= kPersonParts) return false;
    const VoxelObject* object = person->parts[size_t(part)];
    if (object == nullptr || object->destroyed) return false;
    point = object->position();
    return true;
}

int buildConcreteWall(World& world, const glm::vec3& origin, const GroundAxes& axes, const WallSpan& span) {
    Terrain& terrain = world.terrain;
    // Half a voxel per sample, so that a wall turned against the grid has no holes between
    // neighbouring samples.
    const float step = terrain.voxelSize * 0.5f;
    if (!(step > 0.0f)) return 0;
    int written = 0;
    // Counted steps: a float loop variable would drift past its last value.
    const int sideSteps = int(std::floor((span.sideTo - span.sideFrom) / step + 1e-3f));
    // Height and depth exclude their upper end, while the side includes it. At a step of 0.25,
    // height 0 to 2 gives 8 samples, the last at 1.75, but side -1 to 1 gives 9. The small
    // tolerance keeps rounding from adding or losing a step.
    const int heightSteps = int(std::ceil((span.heightBelow - span.heightFrom) / step - 1e-3f));
    const int aheadSteps = int(std::ceil((span.aheadBelow - span.aheadFrom) / step - 1e-3f));
    for (int i = 0; i <= sideSteps; ++i) {
        for (int j = 0; j < heightSteps; ++j) {
            for (int k = 0; k < aheadSteps; ++k) {
                const float u = span.sideFrom + step * float(i);
                const float v = span.heightFrom + step * float(j);
                const float w = span.aheadFrom + step * float(k);
                const glm::ivec3 c = terrain.worldToCell(origin + axes.forward * w + axes.side * u + glm::vec3(0.0f, v, 0.0f));
                // Samples outside the terrain are skipped and not counted, so the wall is clipped
                // at the map's edge.
                if (!terrain.isCellValid(c.x, c.y, c.z)) continue;
                uint8_t& cell = terrain.voxels[size_t(terrain.cellIndex(c.x, c.y, c.z))];
                // Must be read before the cell is overwritten. Later samples landing in the same
                // cell see concrete and report no change from empty.
                const bool wasEmpty = cell == 0;
                cell = MatConcrete;
                terrain.markDirty(c, wasEmpty);
                // Counts writes, not distinct cells: with half-voxel steps one cell can be written
                // about eight times.
                ++written;
            }
        }
    }
    return written;
}

int solidTerrainCells(const World& world, const glm::vec3& centre, const glm::vec3& half) {
    const Terrain& terrain = world.terrain;
    const glm::ivec3 lo = terrain.worldToCell(centre - half);
    const glm::ivec3 hi = terrain.worldToCell(centre + half);
    int solid = 0;
    for (int x = lo.x; x <= hi.x; ++x)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int z = lo.z; z <= hi.z; ++z) {
                const glm::vec3 c = terrain.voxelCenter(x, y, z);
                // The corner cells may only overlap the box, so a cell counts by its centre. With
                // cells of 0.5 on a grid through the centre and a half size of 0.6, centres at
                // 0.25 count and those at 0.75 do not.
                if (glm::any(glm::greaterThan(glm::abs(c - centre), half))) continue;
                if (terrain.cellAt(x, y, z) != 0) ++solid;
            }
    return solid;
}

int partVoxels(const World& world, const Ref<Person>& person, int part) {
    // A lost person, a bad index and a missing or destroyed part all read as 0 voxels, so a test
    // can treat a severed part as fully worn away.
    if (!holdsPerson(world, person) || part < 0 || part >= kPersonParts) return 0;
    const VoxelObject* object = person->parts[size_t(part)];
    return object == nullptr || object->destroyed ? 0 : object->solidCount;
}

float drivenVehicleHp(const World& world) {
    // The tank is asked first. A result of 0 can mean a vehicle without health or no vehicle at
    // all.
    if (const World::Vehicle* tank = world.drivenTank.get()) return tank->health;
    if (const World::Vehicle* car = world.drivenCar.get()) return car->health;
    return 0.0f;
}

void fillTerrainBox(World& world, const glm::vec3& from, const glm::vec3& to, uint8_t material) {
    Terrain& terrain = world.terrain;
    const float edge = terrain.voxelSize;
    if (!(edge > 0.0f)) return;
    // Both corners are pulled in by 0.01 so that a face lying on a cell border does not take in
    // the neighbour. With cells of 0.5, a box from 1.0 to 2.0 past the terrain's origin covers
    // cells 2 and 3 only.
    const glm::ivec3 lo(glm::floor((from - terrain.origin + 0.01f) / edge));
    const glm::ivec3 hi(glm::floor((to - terrain.origin - 0.01f) / edge));
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                if (!terrain.isCellValid(x, y, z)) continue;
                uint8_t& cell = terrain.voxels[size_t(terrain.cellIndex(x, y, z))];
                // Compared before the write: filling an empty cell or clearing a solid one with
                // material 0 is a change, swapping one solid material for another is not.
                const bool solidityChanged = (cell == 0) != (material == 0);
                cell = material;
                terrain.markDirty(glm::ivec3(x, y, z), solidityChanged);
            }
}

// ---------------------------------------------------------------------------
// Terms of the animal tests
// ---------------------------------------------------------------------------

Ref<Quadruped> spawnAnimal(World& world, const QuadSpecies* species, const glm::vec3& at, float heading) {
    // The species is dereferenced here, so it must not be null.
    return Ref<Quadruped>(world.spawnQuadruped(*species, at, heading));
}

// Judged by `dead` alone, while `standingOf` looks only at `limp`: a living animal that has gone
// limp is alive but not standing. An empty reference gives 0 in both.
int aliveOf(const Ref<Quadruped>& animal) { return animal && !animal->dead ? 1 : 0; }

int standingOf(const Ref<Quadruped>& animal) { return animal && !animal->limp ? 1 : 0; }

// Any value other than walk and trot is named as a gallop.
const char* gaitName(int gait) { return gait == GaitWalk ? "paso" : gait == GaitTrot ? "trote" : "galope"; }
