// Weapon finishes, blood, the loadout reader and the melee swing plane
// (player/body/WeaponLooks.h).
#include "player/body/WeaponLooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "player/combat/MeleeRules.h"
#include "voxel/VoxelModel.h"
#include "weapons/WeaponDefs.h"

// Recolours a weapon's voxels with a finish and blood, reads a nine-slot loadout from text, and
// works out the plane in which a melee weapon swings. paintWeaponModel hashes each solid cell's
// position with the weapon id and hands the value to finishColour, whose cases follow the order of
// this table. The loadout reader splits its text into tokens and fills the slots one by one. The
// swing plane depends on its arguments and the melee tables alone, so equal input gives equal
// looks and equal swings.
const std::array<const char*, kWeaponFinishCount> kWeaponFinishNames = {
    "Normal", "Oro", "Cromo", "Sangre", "Neon", "Toxico", "Camuflaje", "Lava", "Hueso", "Diamante", "Tigre", "Plasma",
};

namespace {
constexpr uint32_t kGolden = 0x9E3779B1u;

// Folds the high bits down twice and keeps the low sixteen, which gives a value from 0 to 1 with
// both ends reachable.
float mixHash(uint32_t h) {
    h = (h ^ (h >> 13)) * 1540483477u;
    return float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
}

glm::vec3 finishColour(int finish, const glm::vec3& c, int x, int y, int z, float t) {
    // Brightness of the original voxel. Most finishes scale their tint by it, so the model's own
    // shading survives the repaint; the added constants keep dark voxels from turning black.
    const float m = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const float v = m + 0.7f;
    switch (finish) {
    case 1: {
        // Can pass 1: a white voxel has m = 1 and gives L = 1.8. The caller clamps the returned
        // colour.
        const float L = 1.3f * m + 0.5f + (y % 5 == 0 ? 0.12f : 0.0f);
        return {L, 0.76f * L, 0.28f * L};
    }
    case 2: {
        const float S = 1.1f * m + 0.55f + ((x + y) % 7 == 0 ? 0.2f : 0.0f);
        return {0.82f * S, 0.86f * S, 0.92f * S};
    }
    case 3: return t > 0.62f ? glm::vec3(0.44f, 0.02f, 0.02f) : glm::vec3(0.38f * v, 0.02f * v, 0.02f * v);
    case 4:
        // The order decides where both line patterns meet: cell (0, 0, 0) satisfies both tests and
        // takes this first colour.
        if ((x + y + z) % 6 == 0) return {0.1f, 1.0f, 1.0f};
        if ((x + z) % 9 == 0) return {1.0f, 0.1f, 0.8f};
        return {0.05f, 0.05f, 0.09f};
    case 5: {
        if (t > 0.8f) return {0.95f, 0.9f, 0.15f};
        const float M = m + 0.55f;
        return {0.3f * M, 0.75f * M, 0.15f * M};
    }
    case 6:
        if (t < 0.33f) return {0.3f, 0.35f, 0.2f};
        if (t < 0.66f) return {0.45f, 0.4f, 0.28f};
        return {0.16f, 0.18f, 0.12f};
    case 7: return t > 0.72f ? glm::vec3(1.0f, 0.3f * t + 0.45f, 0.05f) : glm::vec3(0.08f * v, 0.06f * v, 0.05f * v);
    case 8: {
        const float M = 0.8f * m + 0.6f;
        const float d = (y + z) % 6 == 0 ? 0.8f : 1.0f;
        return {0.9f * M * d, 0.86f * M * d, 0.74f * M * d};
    }
    case 9: {
        const float cc = (x + z + 2 * y) % 4 == 0 ? 1.1f : 0.75f;
        return {(0.55f + 0.4f * t) * cc, (0.85f + 0.15f * t) * cc, cc};
    }
    case 10: {
        // Equals 3t cut to a whole number, so t = 0.5 shifts the stripe by 1. The shift frays the
        // stripe edges, and two of every seven steps stay dark.
        const int k = -int(std::trunc(-3.0f * t));
        if ((2 * y + x + k) % 7 > 1) {
            const float S = 0.7f * m + 0.65f;
            return {0.95f * S, 0.5f * S, 0.1f * S};
        }
        return {0.05f, 0.04f, 0.03f};
    }
    case 11:
        if ((x + z) % 5 != 0 && (y + z) % 9 != 0) {
            const float M = m + 0.8f;
            return {0.04f * M, 0.05f * M, 0.08f * M};
        } else {
            const float S = 0.2f * t + 0.8f;
            return {0.2f * S, 0.9f * S, S};
        }
    default: return c;
    }
}

// Accepts a token only if the whole of it is one integer: "12a", an empty token and a number too
// big for int all fail. from_chars refuses a leading plus sign, so it is stepped over first.
bool readInt(std::string_view token, int& value) {
    const char* first = token.data();
    const char* last = token.data() + token.size();
    if (first != last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last;
}

// The tokens are views into the given text, which must outlive them. Runs of blanks yield no empty
// tokens.
std::vector<std::string_view> splitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size()) {
        while (i < text.size() && space(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !space(text[i])) ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}
}  // namespace

void paintWeaponModel(VoxelModel& model, int weaponId, int finish, int bloodTenths) {
    // An unknown finish falls back to the plain one instead of giving up, so blood is still
    // painted.
    if (finish < 0 || finish >= kWeaponFinishCount) finish = 0;
    bloodTenths = std::clamp(bloodTenths, 0, 10);
    if (finish == 0 && bloodTenths == 0) return;
    const uint32_t r = uint32_t(weaponId) * kGolden;
    const float blood = float(bloodTenths) / 10.0f;
    // At least 1, so that a model one layer deep does not divide by zero below.
    const float depth = float(std::max(model.nz - 1, 1));
    for (int z = 0; z < model.nz; ++z) {
        for (int y = 0; y < model.ny; ++y) {
            for (int x = 0; x < model.nx; ++x) {
                Voxel& cell = model.voxels[size_t(model.index(x, y, z))];
                if (!cell.solid()) continue;
                const uint32_t ux = uint32_t(x), uy = uint32_t(y), uz = uint32_t(z);
                glm::vec3 c = glm::vec3(cell.r, cell.g, cell.b) / 255.0f;
                if (finish != 0) {
                    // Halved coordinates give each block of 2 x 2 x 2 cells one value, so the
                    // finish forms patches instead of single-cell noise. The unsigned arithmetic
                    // wraps by design of the type.
                    const uint32_t h = (r - 1486317774u) ^ (uz / 2u) * 83492791u ^ (ux / 2u) * 73856093u ^ (uy / 2u) * 19349663u;
                    c = glm::clamp(finishColour(finish, c, x, y, z, mixHash(h)), 0.0f, 1.0f);
                }
                if (blood > 0.0f) {
                    const float rb = mixHash((uy / 2u) * 19349663u ^ (uz / 2u) * 83492791u ^ (ux / 2u) * 73856093u ^ (r + 1786503607u));
                    const float rv = mixHash((r + 683129967u) ^ ux * 73856093u ^ uz * 83492791u ^ uy * 19349663u);
                    // Stains thin out along z. At full blood the threshold falls from 0.75 at z =
                    // 0 to 0.225 in the last layer; at half blood both are halved.
                    const float threshold = (1.0f - 0.7f * float(z) / depth) * 0.75f * blood;
                    // The coarse block value outweighs the per-cell one, which makes blotches with
                    // ragged edges.
                    if (rb * 0.6f + rv * 0.4f < threshold) {
                        const float rd = mixHash(ux * 73856093u ^ (r + 1401181143u) ^ uz * 83492791u ^ uy * 19349663u);
                        const glm::vec3 stain = rd <= 0.5f ? glm::vec3(0.32f, 0.01f, 0.01f) : glm::vec3(0.42f, 0.015f, 0.015f);
                        c = 0.15f * c + 0.85f * stain;
                    }
                }
                cell.r = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
                cell.g = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
                cell.b = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
            }
        }
    }
}

// Slots are gathered in a local array and copied out at the end, so a failed read leaves the
// caller's slots as they were. Tokens after the ninth slot are ignored.
bool parseLoadout(std::string_view text, std::array<int, 9>& slots, const std::function<bool(int)>& usable) {
    constexpr size_t kHeaderMax = 7, kKeyMax = 63;
    constexpr int kLastId = 93;
    const std::vector<std::string_view> tokens = splitTokens(text);
    size_t next = 0;
    int format = 0;  // 0 old numeric, 2 numeric, 3 keyed
    if (!tokens.empty() && tokens[0].size() <= kHeaderMax) {
        if (tokens[0] == "v3") format = 3;
        else if (tokens[0] == "v2") format = 2;
    }
    if (format != 0) next = 1;
    std::array<int, 9> read{};
    for (int& slot : read) {
        if (next >= tokens.size()) return false;
        const std::string_view token = tokens[next++];
        if (format == 3) {
            int id = -1;
            // A longer token is one unknown key: that slot stays empty.
            if (token.size() <= kKeyMax && token != "-") id = weaponIdFromKey(token);
            // One unknown or unusable key empties its own slot, while the numeric formats below
            // reject the whole text for a bad entry.
            if (id < 0 || id > kLastId || (id >= 30 && !usable(id))) id = -1;
            slot = id;
        } else {
            int id = 0;
            if (!readInt(token, id) || id < -1 || id > kLastId) return false;
            // Old ids above 20 sit one lower than today's: 21 becomes 22, and 93 stays 93 because
            // of the cap.
            if (format == 0 && id > 20) id = std::min(id + 1, kLastId);
            slot = id;
        }
    }
    slots = read;
    return true;
}

float meleeSwingLength(int weaponId) { return melee::swingFigures(weaponId).length; }

MeleeSwingPlane meleeSwingPlane(int weaponId, int comboStep, float swingTimer, bool stuck, float stuckAngle, float pullOut) {
    // The swing's axes are the blades' directions of the three combo steps.
    const glm::vec3 kAxes[3] = {melee::swingBladeDirection(0), melee::swingBladeDirection(1), melee::swingBladeDirection(2)};
    // The remainder of a negative number is negative in C++, so 3 is added before the second one:
    // step -1 becomes 2.
    int step = ((comboStep % 3) + 3) % 3;
    if (weaponId == 9) step = 0;
    if (weaponId == 8 && step == 1) step = 2;
    int next = (step + 1) % 3;
    if (weaponId == 9) next = 0;
    // Weapon 8 alternates between steps 0 and 2, and weapon 9 repeats step 0. The next step must
    // follow the same rule, because the recovery turns the axis toward it.
    if (weaponId == 8) next = step == 2 ? 0 : 2;
    MeleeSwingPlane plane;
    plane.axis = kAxes[step];
    // Resting angle, kept when the timer is negative and no swing runs.
    float theta = -0.3f;
    if (swingTimer >= 0.0f) {
        const float u = swingTimer / meleeSwingLength(weaponId);
        if (u < 0.45f) {
            const float a = 1.0f - std::clamp(u / 0.45f, 0.0f, 1.0f);
            // Fast start, soft end: the angle runs from -0.3 at u = 0 through about 2.37 at u =
            // 0.225 to 2.75 at u = 0.45, where the recovery takes over without a jump.
            const float s = 1.0f - a * a * a;
            theta = 2.75f * s - 0.3f * (1.0f - s);
        } else {
            float w = std::clamp((u - 0.45f) / 0.55f, 0.0f, 1.0f);
            // Smoothstep, so the return to -0.3 starts and ends at zero speed.
            w = w * w * (3.0f - 2.0f * w);
            theta = 2.75f * (1.0f - w) - 0.3f * w;
            plane.axis = glm::normalize(glm::mix(plane.axis, kAxes[next], w));
        }
    }
    if (stuck) {
        // A stuck blade holds its own angle whatever the timer gave above.
        theta = stuckAngle;
        if (pullOut > 0.0f) plane.axis = glm::normalize(glm::mix(plane.axis, kAxes[(step + 1) % 3], pullOut));
    }
    plane.angle = theta;
    plane.blade = std::sin(theta) * plane.forward + std::cos(theta) * plane.axis;
    // Derivative of the blade direction by the angle, so it points the way the blade travels as
    // the angle grows. At angle 0 the blade lies along the axis and this is the forward direction.
    plane.normal = std::cos(theta) * plane.forward - std::sin(theta) * plane.axis;
    return plane;
}
