// The kind byte and owner pointer that every physics body's user data points
// at, so that a ray or contact hit leads back to the game object it belongs to.
#pragma once
#include <cstdint>

struct BodyTag {
    uint8_t kind = 0;
    void* owner = nullptr;
};

namespace BodyKind {
constexpr uint8_t StaticMap = 0;     // shared tag of ground slabs and map boxes; owner null
constexpr uint8_t VoxelObject = 1;
constexpr uint8_t DebrisChunk = 2;
constexpr uint8_t Grenade = 4;
constexpr uint8_t TerrainChunk = 5;
constexpr uint8_t Lamp = 6;
constexpr uint8_t LightSwitch = 7;
}  // namespace BodyKind

inline uint64_t tagUserData(const BodyTag* tag) { return reinterpret_cast<uintptr_t>(tag); }
// The tag behind a body's user data when it has the wanted kind, else null.
inline const BodyTag* tagOfKind(uint64_t userData, uint8_t kind) {
    const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(userData));
    if (tag == nullptr || tag->kind != kind) return nullptr;
    return tag;
}
