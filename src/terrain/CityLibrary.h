// The streamed city's block library: 17 blocks built once per map seed, each a
// 72 x 72 set of voxel columns with the facade colours, pedestrian paths and roof
// spots that other subsystems ask of the city. Every block cell of the city shows
// one of them, picked and turned by a hash of the seed and the cell.
//
// The library is immutable once built; the city's column generator holds it by
// shared pointer, so a generator can never outlive the blocks it copies from.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

constexpr int32_t kCityBlockCell = 104;     // voxels per block cell, streets included
constexpr int32_t kCityBlockInterior = 72;  // voxels per side of a block's interior
constexpr int32_t kCityBlockMargin = 16;    // street voxels before the interior starts
constexpr int32_t kCityLibrarySize = 17;

// A pedestrian path, block-local columns. Kind 0: a post (stand at the start,
// facing the end); 1 and 2: routes between the two points.
struct CityPath {
    int32_t startX = 0, startZ = 0;
    int32_t endX = 0, endZ = 0;
    int32_t kind = 0;
};

// A roof a helicopter can land on: block-local column, y = 14 floors + 1, floors.
struct CityRoofSpot {
    int32_t x = 0, y = 0, z = 0;
    int32_t floors = 0;
};

struct CityLibraryBlock {
    // 72 x 72 x height bytes, index (z * 72 + x) * height + layer; layer 0 is world y = 2.
    std::vector<uint8_t> columns;
    int32_t height = 0;
    // 72 x 72 facade colour numbers, index z * 72 + x: 0 none, 1..10 a colour.
    std::vector<uint8_t> palette;
    std::vector<CityPath> paths;
    std::vector<CityRoofSpot> roofSpots;
};

using CityLibrary = std::vector<CityLibraryBlock>;
using CityLibraryRef = std::shared_ptr<const CityLibrary>;

// Paths and roof spots carried into the world.
struct CityWorldPath {
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    int32_t kind = 0;
};

struct CityWorldRoofSpot {
    glm::vec3 point{0.0f};
    int32_t floors = 0;
};

// Which library block a block cell shows and how many quarter turns it is turned.
struct CityBlockChoice {
    int32_t index = 0;
    int32_t rotation = 0;
};
CityBlockChoice cityBlockChoice(uint32_t seed, int32_t bx, int32_t bz);

// A world block-local column (0..71) to the library column it shows, and a
// library point to its world block-local place (the inverse turn).
void cityLocalToLibrary(int32_t rotation, int32_t& x, int32_t& z);
void cityLibraryToLocal(int32_t rotation, int32_t& x, int32_t& z);

class Terrain;

// Builds one library block in a scratch terrain (emptied and made 96^3 first):
// kind 0 a building block, 1 a park, 2 a car park. Deterministic in the seed.
void buildCityBlock(Terrain& scratch, uint64_t blockSeed, int kind, CityLibraryBlock& out);
// Park and parking furniture, scratch coordinates; the kiosk appends its paths.
void plantCityTree(Terrain& scratch, int32_t a, int32_t b);
void buildCityKiosk(Terrain& scratch, int32_t a, int32_t b, std::vector<CityPath>& paths);

// The city's column generator: column (cx, cz) of a city worldSize voxels square
// and `height` voxels high, into a zeroed buffer indexed x + 32 z + 1024 y.
void fillMetroColumn(const CityLibrary& library, uint32_t seed, int32_t worldSize, int32_t height, int32_t cx,
                     int32_t cz, uint8_t* column);
