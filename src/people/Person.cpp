// The person record's queries: which parts are present and connected, where
// the body is, whether an arm works, the joint geometry the object split and
// the stumps use, and the one-line status the scenario tests print.
#include "people/Person.h"

#include <cstdio>

#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// A range test, so it relies on the arm parts being numbered in one run: left upper arm 4, left
// forearm 5, right upper arm 6, right forearm 7.
bool isArmPart(int part) { return part >= PartLeftUpperArm && part <= PartRightForearm; }
// Feet are left out, so a broken foot bone alone does not show as a broken leg in `statusText`.
bool isThighOrShin(int part) {
    return part == PartLeftThigh || part == PartLeftShin || part == PartRightThigh || part == PartRightShin;
}

}  // namespace

glm::vec3 jointOffsetInPart(int part) {
    // The pelvis hangs on nothing and gets a zero offset; the same guard keeps a bad index away
    // from the skeleton table.
    if (part <= 0 || part >= kPersonParts) return glm::vec3(0.0f);
    const SkeletonPart& row = skeletonPart(part);
    return (row.pivot - row.center) * kSkeletonUnit;
}

glm::vec3 jointOffsetFromParent(int part) {
    if (part <= 0 || part >= kPersonParts) return glm::vec3(0.0f);
    const SkeletonPart& row = skeletonPart(part);
    // Same pivot as in `jointOffsetInPart`, but measured from the parent's centre, so the pelvis
    // must be turned away before `row.parent` is used.
    return (row.pivot - skeletonPart(row.parent).center) * kSkeletonUnit;
}

float jointRestAngle(int part) {
    switch (part) {
        case PartAbdomen:
        case PartChest: return 0.125f;
        case PartHead: return 0.15f;
        case PartLeftUpperArm:
        case PartRightUpperArm: return -1.0f;
        case PartLeftThigh:
        case PartRightThigh: return -0.575f;
        default: return 0.0f;
    }
}

bool Person::hasAnyPart() const {
    for (const VoxelObject* part : parts)
        if (part != nullptr) return true;
    return false;
}

bool Person::isPartConnected(int part) const {
    if (part < 0 || part >= kPersonParts) return false;
    int i = part;
    // Climbs from the part to the pelvis and stops at the first missing or unjointed link. The
    // pelvis's own `partJointed` flag is never read; only its presence counts, at the end.
    while (i != PartPelvis) {
        if (parts[size_t(i)] == nullptr || !partJointed[size_t(i)]) return false;
        i = skeletonPart(i).parent;
    }
    return parts[PartPelvis] != nullptr;
}

const VoxelObject* Person::bodyPart() const {
    for (int part : {PartChest, PartAbdomen, PartPelvis, PartHead}) {
        if (const VoxelObject* o = parts[size_t(part)]) return o;
    }
    // With trunk and head gone, the lowest-numbered limb part left stands for the body, whether or
    // not it is still jointed to anything.
    for (const VoxelObject* o : parts) {
        if (o != nullptr) return o;
    }
    return nullptr;
}

glm::vec3 Person::bodyPosition(const World& world) const {
    const VoxelObject* o = bodyPart();
    // The fallback is the walking root at foot level, so the height returned can be lower than
    // that of a chest.
    return o != nullptr ? world.physics.bodyPosition(o->body) : position;
}

bool Person::armWorks(int side) const {
    if (side < 0 || side > 1) return false;
    const int upper = side == 0 ? PartLeftUpperArm : PartRightUpperArm;
    // `upper + 1` is the forearm of the same side (side 1: 6 and 7). Asking for the forearm's
    // connection also covers the upper arm and the trunk above the pelvis, since the walk passes
    // through them.
    return isPartConnected(upper + 1) && !boneBroken[size_t(upper)] && !boneBroken[size_t(upper + 1)] &&
           !armDisabled[size_t(side)];
}

bool Person::canUseWeapon() const {
    if (weaponBody == nullptr || dead) return false;
    if (weaponHand == 0 || weaponHand == 1) return armWorks(weaponHand);
    // Any other `weaponHand`, normally -1, means a two-handed hold, so one bad arm is enough to
    // make the weapon unusable.
    return armWorks(0) && armWorks(1);
}

std::optional<glm::vec3> Person::customBloodColor() const {
    if (isZombie && zombieType == ZombieBloater) return kBloaterBlood;
    return std::nullopt;
}

bool Person::isBrawler() const { return !isZombie && weaponBody == nullptr && (role == KindJunkie || brawlsUnarmed); }

float Person::staggerLevel() const {
    if (dead) return 0.0f;
    // `neckClutchTime` rests at -1, so 0 already counts as running, while `heartCollapseTime`
    // rests at 0 and must be above it. The strongest causes are tested first: a gut collapse with
    // a thigh wound gives 1, not 0.85.
    if ((neckClutchTime >= 0.0f && neckClutchTime < 3.0f) || (heartCollapseTime > 0.0f && heartCollapseTime < 0.8f) ||
        gutCollapsed)
        return 1.0f;
    if (thighWoundTime > 0.0f) return 0.85f;
    return 0.0f;
}

bool Person::jointPointOnParent(int part, glm::vec3& out) const {
    if (part <= PartPelvis || part >= kPersonParts) return false;
    // Half the parent's box in metres, less 14 mm on each axis, so the clamped point lies inside
    // the surface: a half-width of 0.10 m limits that axis to 0.086 m either way.
    const glm::vec3 half = glm::vec3(skeletonPart(skeletonPart(part).parent).size) * kSkeletonUnit * 0.5f - 0.014f;
    out = glm::clamp(jointOffsetFromParent(part), -half, half);
    return true;
}

bool Person::jointPivot(int part, glm::vec3& out) const {
    if (part <= PartPelvis || part >= kPersonParts) return false;
    out = jointOffsetInPart(part);
    return true;
}

std::string Person::statusText() const {
    // Only one of these tags is shown, the first that applies, so a cuffed person who is also
    // dazzled reads as cuffed.
    const char* restraint = cuffed ? "[ESPOSADO] " : tied ? "[ATADO] " : freed ? "[LIBERADO] " : dazzleTime > 0.0f ? "[ENCANDILADO] " : "";
    const bool crawls = posture == PostureDown && !dead && !unconscious && !canStand();
    const char* state = dead ? "MUERTO" : unconscious ? "INCONSCIENTE" : posture == PostureDown ? "EN EL PISO" : "de pie";
    float bleeding = 0.0f;
    bool brokenArm = false;
    bool brokenLeg = false;
    for (int i = 0; i < kPersonParts; ++i) {
        // Sums the rate of all 14 entries without asking whether the part is still present.
        bleeding += bleedRate[size_t(i)];
        brokenArm = brokenArm || (isArmPart(i) && boneBroken[size_t(i)]);
        brokenLeg = brokenLeg || (isThighOrShin(i) && boneBroken[size_t(i)]);
    }
    // Only these four entries are reported; the flag of another part would not show here.
    const bool artery = arteryCut[PartLeftThigh] || arteryCut[PartRightThigh] || arteryCut[PartHead] || arteryCut[PartChest];
    char line[256];
    // The arguments must keep the order of the format: six strings, three numbers, then eight
    // wound tags. `snprintf` cuts the line at 255 characters rather than overrun the buffer.
    std::snprintf(line, sizeof line, "%s%s%s%s%s%s sangre=%.2fL (%.3f L/s) dolor=%.0f %s%s%s%s%s%s%s%s", restraint,
                  surrendered ? "[RENDIDO] " : "", (limp[0] > 0.1f || limp[1] > 0.1f) ? "[cojea] " : "",
                  (coverWoundTime > 0.0f && coveredWoundPart >= 0) ? "[tapa herida] " : "", crawls ? "[se arrastra] " : "",
                  state, double(blood), double(bleeding), double(pain), heartWound ? "[corazon] " : "",
                  lungWound ? "[pulmon] " : "", gutWound ? "[abdomen] " : "", spineWound ? "[columna] " : "",
                  concussion > 0.0f ? "[conmocion] " : "", brokenArm ? "[brazo roto] " : "",
                  brokenLeg ? "[pierna rota] " : "", artery ? "[arteria] " : "");
    return line;
}
