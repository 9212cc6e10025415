// The checkpoint race's rules over plain data: the circuit, the order of the
// checkpoints, records and the time as the messages write it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "modes/Race.h"

bool raceMapKind(int mapKind) { return mapKind == 10 || mapKind == 19; }

// Eight points, corners and side middles, around a square of side 26. The second component of each
// holds world z.
std::array<glm::vec2, 8> raceCircuit(int mapKind, const glm::vec3& player) {
    std::array<glm::vec2, 8> circuit = {glm::vec2(13.0f, 13.0f),   glm::vec2(13.0f, 0.0f),  glm::vec2(13.0f, -13.0f),
                                        glm::vec2(0.0f, -13.0f),   glm::vec2(-13.0f, -13.0f), glm::vec2(-13.0f, 0.0f),
                                        glm::vec2(-13.0f, 13.0f),  glm::vec2(0.0f, 13.0f)};
    if (mapKind == 19) {
        // Centres the square on the 26-unit cell holding the player: x = 30 gives 26 + 13 = 39.
        // floor keeps this right below zero, where x = -5 gives -13.
        const glm::vec2 shift(std::floor(player.x / 26.0f) * 26.0f + 13.0f, std::floor(player.z / 26.0f) * 26.0f + 13.0f);
        for (glm::vec2& point : circuit) point += shift;
    }
    return circuit;
}

int nearestCircuitPoint(const std::array<glm::vec2, 8>& circuit, const glm::vec3& p) {
    int best = 0;
    float bestDistance = 0.0f;
    for (int i = 0; i < int(circuit.size()); ++i) {
        const glm::vec2 d = circuit[size_t(i)] - glm::vec2(p.x, p.z);
        const float distance = d.x * d.x + d.y * d.y;
        // Squared distances suffice for comparing; on a tie the lower index stays.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::array<int, kRaceCheckpoints> raceCheckpointOrder(int start) {
    std::array<int, kRaceCheckpoints> order{};
    // Begins at the point after start and wraps round: start 6 gives 7, 0, 1 and so on.
    for (int i = 0; i < kRaceCheckpoints; ++i) order[size_t(i)] = (start + 1 + i) % 8;
    return order;
}

// A best of zero or less means no record yet, and equalling a record doesn't beat it.
bool raceIsRecord(float best, float time) { return best <= 0.0f || best > time; }

std::string raceClockText(float seconds) {
    // Rounded to hundredths before the split, so 59.996 s reads 1:00.00, not 0:60.00.
    const long hundredths = std::lround(double(std::max(seconds, 0.0f)) * 100.0);
    char text[32];
    // The seconds are padded to two digits: 65.5 s is 6550 hundredths and reads 1:05.50.
    std::snprintf(text, sizeof text, "%ld:%05.2f", hundredths / 6000, double(hundredths % 6000) / 100.0);
    return text;
}

std::string raceFinishText(float seconds, bool record) {
    return (record ? "¡RECORD! " : "LLEGADA ") + raceClockText(seconds);
}

// Returns the 0 that raceIsRecord takes as no record.
float storedBestRaceTime(double stored) {
    if (!std::isfinite(stored) || stored <= 0.0) return 0.0f;
    return float(stored);
}
