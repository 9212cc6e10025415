// Terrain: the world voxel grid of the running map.
//
// One material byte per 0.25 m voxel (0 empty, every other id solid), held as a
// dense box (every fixed map) or as a ring of resident 32 x 32 columns around the
// player (streamed maps). The grid is cut into 32^3-voxel chunks; each carries a
// render mesh of its visible faces and one static physics body. Edits never
// rebuild anything themselves: they mark chunks dirty, and the World's frame
// update rebuilds a few of them per frame (`updateChunks`).
//
// The World owns exactly one Terrain for the whole run and reuses it for every
// map: level reset -> clearChunks; generator sets the size and voxels ->
// resetChunks; rebuildAllChunks; during play updateChunks(physics, 3, 10) per
// frame; clearChunks at shut-down, before the physics system goes away. Chunk
// bodies point their user data at `bodyTag`, so the Terrain must not move once
// chunks exist (it is neither copied nor moved).
//
// Streamed maps: generateDesert or generateMetro enters streamed mode; the World
// then calls streamAround(physics, start, 1048576) and updateChunks(physics,
// 1048576, 1048576) once, and every frame streamAround(physics, player, 8 or 4)
// before its usual updateChunks(physics, 3, 10).
//
// Features live in one file each: Terrain.cpp (grid, layout; cell access is
// inline below), terrain_chunks.cpp (rebuilds, bodies, drawing),
// terrain_mesher.cpp (chunk faces), terrain_edits.cpp (queries and edits),
// terrain_colors.cpp (voxel colours, noise), terrain_pieces.cpp (loose
// pieces, structure box),
// SupportAnalysis.cpp (structural support and support pillars), the map
// builders (flat_maps.cpp, hills_map.cpp, demolition_map.cpp, forest_map.cpp,
// urban_block_map.cpp, village_map.cpp, trench_map.cpp, war_map.cpp),
// terrain_stream.cpp (the streamed column ring), desert_map.cpp (the open
// desert), city_map.cpp (the streamed city) and city_blocks.cpp (its blocks).
//
// Main thread only, except where a function says otherwise.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "render/Mesh.h"
#include "terrain/CityLibrary.h"
#include "terrain/ColumnCache.h"
#include "terrain/MapLayouts.h"
#include "voxel/MeshVertex.h"
#include "world/BodyTag.h"
#include "world/Physics.h"

class Renderer;
class VoxelModel;
struct MapDoc;
struct DesertSite;
struct RoomLayout;
struct ArenaSeat;

constexpr int kChunkSize = 32;  // voxels along each side of a chunk
// A chunk mesh holds its quads grouped by face direction, in the order -x, +x,
// -y, +y, -z, +z (direction 2 * axis + positive side).
constexpr int kTerrainFaceDirections = kFaceDirections;

// One 32^3 chunk of the grid. Fresh records have an empty mesh, no body, both
// dirty flags set and zero bounds and coordinates.
struct TerrainChunk {
    Mesh mesh;                      // indexCount 0: nothing to draw
    BodyId bodyId = kInvalidBodyId; // the chunk's static body, or none
    bool meshDirty = true;          // faces or shading must be rebuilt
    bool collisionDirty = true;     // the set of solid voxels changed: mesh and body
    glm::vec3 boundsMin{0.0f};      // the chunk's box in the world (8 m cube)
    glm::vec3 boundsMax{0.0f};
    int32_t cx = 0, cy = 0, cz = 0; // chunk coordinates
    // First index of each direction's quads; the last entry is the index count.
    FaceGroups faceStart{};
};

// The first index of each direction's quads in a mesh built by
// Terrain::buildChunkMesh, and the index count after them.
void terrainFaceStarts(const std::vector<MeshVertex>& vertices, FaceGroups& starts);

// One voxel cut out of the terrain: its centre, its colour and the material it had.
struct RemovedVoxel {
    glm::vec3 position{0.0f};
    glm::vec3 color{0.0f};
    uint8_t material = 0;
};

// A lake dug by a map generator; the World turns it into water after the build.
struct LakeSite {
    float x = 0.0f, z = 0.0f;
    float radius = 0.0f;
};

// A ring slot of a streamed map: which column it holds and whether that column
// is resident and was changed by the player.
struct ColumnSlot {
    int32_t x = -1, z = -1;
    bool resident = false;
    bool modified = false;
};

// Produces one streamed column: writes its material bytes into a zeroed buffer,
// index x + 32 z + 1024 y (x, z local 0..31). Must give the same column every time
// for the same coordinates: unchanged columns are generated again, never stored.
using ColumnGenerator = std::function<void(int32_t columnX, int32_t columnZ, uint8_t* column)>;

// A group of voxels: grid coordinates in the order a search reached them.
using VoxelList = std::vector<glm::ivec3>;

// How `Terrain::propUnsupportedSpans` works through a grid. The defaults suit a
// small grid with few weak spots: the whole grid is judged every round and each
// post goes under the lowest failing layer.
struct PropSettings {
    int32_t maxRounds = 16;   // judgements of the grid or of a region
    int32_t regionHalf = 0;   // > 0: after a post, judge only the columns this close to it
    bool patchCentres = false; // prop the middle of the lowest failing patch that hangs over air
    bool squarePosts = false;  // 2 x 2 posts where they fit (a slab load needs fewer of them)
};

// Paints a map document's elements into the terrain (through setMapVoxel).
using MapElementPainter = std::function<void(class Terrain&)>;

class Terrain {
public:
    Terrain();
    ~Terrain() = default;
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // ---- grid geometry and voxels -------------------------------------------
    float voxelSize = 0.25f;
    int32_t nx = 384, ny = 128, nz = 384;
    glm::vec3 origin{-48.0f, -8.0f, -48.0f};
    // Fixed mode: index x + nx*(z + nz*y), length nx*ny*nz. Streamed mode: the ring
    // index (x mod d) + d*((z mod d) + d*y) with d = ringVoxels.
    std::vector<uint8_t> voxels;

    // Streamed-mode members (the streamed ring fills them; fixed maps leave them be).
    bool streamed = false;
    int32_t floorDepth = 0;   // voxels below y = 0; the city's street level
    int32_t ringColumns = 1;  // n: columns per side of the resident ring
    int32_t ringVoxels = 1;   // 32 n
    std::vector<ColumnSlot> columnSlots;  // n * n, slot i + n*j holds column x = i, z = j (mod n)
    std::vector<uint8_t> heightMap;       // ringVoxels^2: highest solid y + 1 per voxel column
    int32_t worldColumns = 0;             // columns per side of the streamed world
    int32_t ringMinColumnX = 0, ringMinColumnZ = 0;  // the ring's lowest corner
    int32_t pendingColumns = 0;  // missing columns the last streamAround left for later
    int32_t columnLoads = 0;     // raised by every column load: new ground to populate
    int32_t columnsGenerated = 0;  // columns built from the generator since the streamed map began
    glm::vec3 streamCenter{0.0f};
    // Farther chunks a frame: under a wall-clock budget, or (fixed-step runs) a
    // fixed count, so what is built by a given frame never depends on the machine.
    bool countFarChunks = false;
    ColumnGenerator generator;
    ColumnCache columnCache;     // changed columns that left the ring
    // Changed columns kept while out of the ring.
    int32_t keptBrokenColumns() const { return int32_t(columnCache.entryCount()); }
    uint32_t mapSeed = 0;
    CityLibraryRef cityLibrary;  // the streamed city's blocks; null on every other map

    // ---- chunks -------------------------------------------------------------
    std::vector<TerrainChunk> chunks;
    int32_t chunksX = 0, chunksY = 0, chunksZ = 0;
    int32_t rebuildCursor = 0;  // where the cyclic scan of updateChunks starts
    int32_t layoutVersion = 0;  // raised by every re-layout and every change of solidity
    BodyTag bodyTag;            // what every chunk body's user data points at
    // Headless runs (tests, tools, benchmarks) build meshes without a GL context:
    // the index count is kept, nothing is sent to the GPU.
    bool uploadMeshes = true;

    // ---- structural settings ------------------------------------------------
    bool glassIsStructural = true;
    float loadCapacityFactor = 1.0f;
    glm::vec3 peakLoadPoint{0.0f};  // world centre of the last analysis' highest load ratio

    // ---- generated lakes ----------------------------------------------------
    bool hasLakes = false;
    std::vector<LakeSite> lakes;
    float lakeLevel = 0.0f;

    // ---- generator outputs --------------------------------------------------
    int32_t seed = 0;  // the seed the last generator was given
    // Lists of the urban block, the streamed city and the desert village; every
    // map build empties them. The city keeps in `roofSpots` the roofs of its
    // resident columns (terrain/CityRoofs.h).
    std::vector<RoofSpot> roofSpots;
    std::vector<glm::vec3> fuelPumps;         // the foot of each fuel pump
    glm::vec3 stationPos{0.0f};               // the service station's canopy centre
    std::vector<WindowPane> windowPanes;
    std::vector<glm::vec3> streetPoints;      // along the village's two roads
    std::vector<VillageCompound> compounds;
    std::vector<RoofSpot> villageHouses;      // the village's free-standing houses

    // ---- work areas of the piece searches -----------------------------------
    std::vector<uint8_t> marks;
    uint8_t markGeneration = 0;

    // ---- cell access --------------------------------------------------------
    // Sets the grid size and replaces the voxels with nx*ny*nz empty bytes.
    void resize(int32_t sizeX, int32_t sizeY, int32_t sizeZ);
    // The accessors below are inline (after the class), forced so: the mesher,
    // the generators and the searches ask them once a voxel, and the sanitizer
    // build's inliner would otherwise leave many of them calls.
    // Index of a voxel in `voxels`; no bounds check.
    int32_t cellIndex(int32_t x, int32_t y, int32_t z) const;
    // Streamed only: whether the ring slot of (x, z) is resident and holds that column.
    bool isChunkColumnLoaded(int32_t x, int32_t z) const;
    bool isCellValid(int32_t x, int32_t y, int32_t z) const;
    // 0 outside the grid or in a column that is not resident.
    uint8_t cellAt(int32_t x, int32_t y, int32_t z) const;
    // Callers check bounds; a column that is not resident reads 0.
    uint8_t rawCell(int32_t x, int32_t y, int32_t z) const;
    glm::vec3 voxelCenter(int32_t x, int32_t y, int32_t z) const;
    glm::vec3 voxelCenter(const glm::ivec3& v) const { return voxelCenter(v.x, v.y, v.z); }
    // Floor of a cell coordinate, kept within a range an int holds; NaN lands
    // far outside every grid.
    static int32_t cellCoordinate(float units) {
        const float f = std::floor(units);
        if (!(f > -1.0e9f)) return -1000000000;
        if (f > 1.0e9f) return 1000000000;
        return int32_t(f);
    }
    // The cell holding a world point; points off any grid, or not numbers,
    // land far outside it. A cell size that is a power of two (the terrain's
    // 0.25 m) scales by its reciprocal, which lands exactly where dividing
    // would, without a division per point.
    glm::ivec3 worldToCell(const glm::vec3& point) const {
        const glm::vec3 offset = point - origin;
        const bool powerOfTwo = (std::bit_cast<uint32_t>(voxelSize) & 0x007FFFFFu) == 0u;
        const glm::vec3 q = powerOfTwo ? offset * (1.0f / voxelSize) : offset / voxelSize;
        return {cellCoordinate(q.x), cellCoordinate(q.y), cellCoordinate(q.z)};
    }
    // Whether the voxel that holds the point is solid: false outside the grid (a
    // coordinate that is not finite included) and, on streamed maps, in a column
    // that is not resident. Inline: the particles ask it every sub-step.
    bool isSolidAt(const glm::vec3& point) const;

    // ---- chunks (terrain_chunks.cpp, terrain_mesher.cpp) ---------------------
    // Lays the chunk list out for the current fixed-mode grid. The caller has run
    // clearChunks before (this does not release the list it replaces).
    void resetChunks();
    // Rebuilds mesh and body of every chunk, in index order. Meshes and shapes are
    // made on `threads` worker threads (0: every core); bodies on this thread.
    void rebuildAllChunks(Physics& physics, int threads = 0);
    // Rebuilds mesh and body of every collision-dirty chunk.
    void rebuildChangedChunks(Physics& physics, int threads = 0);
    // Per-frame upkeep: at most collisionBudget full and meshBudget mesh-only rebuilds.
    void updateChunks(Physics& physics, int collisionBudget, int meshBudget);
    // Releases every mesh and body and empties the chunk list.
    void clearChunks(Physics& physics);
    // Empties both arrays, then appends the chunk's visible faces in world space.
    // Thread-safe for concurrent calls while nothing writes the grid.
    void buildChunkMesh(int chunkIndex, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) const;
    // Creates, reshapes or removes the chunk's static body.
    void buildChunkBody(int chunkIndex, Physics& physics);
    // The chunk's collision shape (empty for an all-empty chunk). Thread-safe like
    // buildChunkMesh.
    ShapeRef buildChunkShape(int chunkIndex) const;
    // Hands a shape made by buildChunkShape to the chunk's body.
    void applyChunkShape(int chunkIndex, const ShapeRef& shape, Physics& physics);
    // Meshes the listed chunks on `threads` workers (0: every core) and calls
    // `consume` for each, in list order, on the calling thread.
    using ChunkMeshConsumer = std::function<void(int chunkIndex, const MeshData& mesh, const ShapeRef& shape)>;
    void buildChunksParallel(const std::vector<int>& chunkIndices, bool withShapes, int threads,
                             const ChunkMeshConsumer& consume) const;
    // Submits the chunk meshes: the shadow pass within 45 m of `focus`, the lit
    // pass culled by the frustum of `viewProj`.
    void draw(Renderer& renderer, const glm::mat4& viewProj, bool shadowPass, const glm::vec3& focus) const;
    // Index of chunk (cx, cy, cz) in `chunks` (ring-wrapped on streamed maps).
    int32_t chunkIndexOf(int32_t cx, int32_t cy, int32_t cz) const;

    // ---- queries (terrain_edits.cpp) -----------------------------------------
    float groundBelow(const glm::vec3& point) const;
    float heightAt(float x, float z) const;
    glm::vec3 voxelColor(const glm::ivec3& v, uint8_t material) const;

    // ---- edits (terrain_edits.cpp) -------------------------------------------
    bool removeVoxel(const glm::ivec3& v);
    void carveSphere(const glm::vec3& centre, float radius, std::vector<RemovedVoxel>& out);
    // Cuts the listed voxels out into a new model with their colours; false (model
    // emptied, centre untouched) for an empty list.
    bool extractVoxels(const VoxelList& list, VoxelModel& model, glm::vec3& centre);
    void markDirty(const glm::ivec3& v, bool solidityChanged);
    void fillBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t material);
    // Rebuilds a fixed map's voxels: bedrock, dirt and two layers of `groundMaterial`,
    // then the painter's elements; marks only the chunks that changed. False on a
    // streamed map (nothing changes).
    bool applyMapDoc(uint8_t groundMaterial, const MapElementPainter& paintElements);
    // Streamed only: recomputes one height-map entry.
    void updateColumnHeight(int32_t x, int32_t z);

    // ---- map builders (flat_maps.cpp, hills_map.cpp, demolition_map.cpp and the
    //      seeded maps' files) ----
    // Each sizes the grid, writes every voxel and lays the chunks out; the caller
    // rebuilds the chunks. Pure in their inputs: no global random draws.
    // Map kind 2: 256 x 32 x 256, a white floor at 0 m.
    void generateFlat();
    // Map kind 14: a square of the document's size (40..320 m) with its elements.
    void buildFromMapDoc(const MapDoc& doc);
    // The default map: 384 x 128 x 384 of grass hills around a flat plain.
    void generateHills(int32_t seed);
    // Map kind 5: the demolition yard; appends the eleven people's places.
    void generateDemolition(std::vector<glm::vec3>& spawnPoints);
    // Map kinds 1, 4, 8, 9, 12 (cqb_map.cpp): the one-storey CQB building in its
    // yard, rooms split anew from the seed; `bank` walls off the hall and a vault.
    void generateCqb(int32_t seed, RoomLayout& layout, bool bank);
    // Map kind 7 (arena_map.cpp): the same arena on every build; fills its gates,
    // lamps and seats.
    void generateArena(std::vector<glm::vec3>& gates, std::vector<glm::vec3>& lamps, std::vector<ArenaSeat>& seats);
    // Map kinds 3, 6 and 18: 800 x 128 x 800 of hills, lakes and trees from a seed;
    // fills the lake list. Prints its summary line.
    void generateForest(int32_t seed);
    // Map kind 10: the 80 m town square of nine blocks; lamps, parking spots and
    // the fountain point go to the caller, the rest to the lists above.
    void generateUrbanBlock(int32_t seed, std::vector<glm::vec3>& streetLamps, std::vector<ParkingSpot>& parkingSpots,
                            glm::vec3& fountain);
    // Map kind 13: the 120 m desert village; fills the village lists.
    void generateVillage(int32_t seed, std::vector<ParkingSpot>& parkingSpots);
    // The trench battlefield, 640 x 64 x 640, and its layout for the trench mode.
    void generateTrenches(int32_t seed, TrenchLayout& layout);
    // The war desert, 960 x 96 x 960, and its layout for the war mode.
    void generateWarMap(int32_t seed, WarLayout& layout);
    // Stores the seed, clears the lake flag and list and empties the map lists.
    void clearGeneratorOutputs(int32_t mapSeed);
    // Empties the roof spots, pumps, panes and village lists (every map build).
    void clearMapLists();

    // ---- streamed ring (terrain_stream.cpp) -----------------------------------
    // Enters streamed mode: a world of columns x columns 32-voxel columns, `height`
    // voxels high, floorDepth of them below y = 0, with a resident ring of
    // min(columns, ringMax) columns per side. Loads nothing. Chunks of an earlier
    // map must have been cleared (clearChunks) first.
    void initStreamed(int32_t columns, int32_t height, int32_t ringMax, ColumnGenerator columnGenerator,
                      int32_t floorDepthVoxels);
    // Recentres the ring on a point and loads up to `budget` missing columns,
    // nearest first; the rest are counted in pendingColumns.
    void streamAround(Physics& physics, const glm::vec3& centre, int budget);
    // Fills a slot with a column (from the cache of changed columns or the
    // generator). The slot must have been unloaded first.
    void loadColumn(int32_t slot, int32_t columnX, int32_t columnZ);
    // Frees a slot's meshes and bodies; a changed column goes into the cache.
    void unloadColumn(Physics& physics, int32_t slot);
    // Rebuilds dirty chunks nearest the stream centre first: every one within the
    // near radius (20 m, or 70 m for budgets of 100000 and up), then the farther
    // ones while 4 ms have not passed.
    void rebuildStreamedChunks(Physics& physics, int budget);
    // Chunks whose mesh or body waits for a rebuild.
    int pendingChunks() const;

    // ---- open desert (desert_map.cpp) -----------------------------------------
    void generateDesert(uint32_t seed, int32_t columns);
    // The site of a cell: its centre column, ground height and kind; false without one.
    bool desertSite(int32_t cellX, int32_t cellZ, DesertSite& site, int32_t& kind) const;
    // The site's standing point in the world; the origin and kind 0 without one.
    glm::vec3 desertSitePoint(int32_t cellX, int32_t cellZ, int32_t& kind) const;

    // ---- streamed city (city_map.cpp) -----------------------------------------
    // Builds the block library of the seed and enters streamed mode.
    void generateMetro(uint32_t seed, int32_t blocks);
    // The library block and its column under world column (x, z); false on a street.
    bool cityBlockAt(int32_t x, int32_t z, int32_t& libraryIndex, int32_t& localX, int32_t& localZ) const;
    void cityBlockPaths(int32_t bx, int32_t bz, std::vector<CityWorldPath>& out) const;
    void cityRoofSpots(int32_t bx, int32_t bz, std::vector<CityWorldRoofSpot>& out) const;
    // Replaces `out` with the street-lamp light points within `radius` of a point.
    void cityLampPoints(const glm::vec3& point, float radius, std::vector<glm::vec3>& out) const;

    // ---- loose pieces and structure box (terrain_pieces.cpp) ----------------
    void findLoosePieces(const VoxelList& damaged, int maxPieceSize, std::vector<VoxelList>& out);
    bool structureBox(const VoxelList& voxels, int margin, glm::ivec3& min, glm::ivec3& max);

    // ---- structural support (SupportAnalysis.cpp) -----------------------------
    void findUnsupported(glm::ivec3& min, glm::ivec3& max, VoxelList& out, float* maxRatio);
    bool copyBox(glm::ivec3& min, glm::ivec3& max, std::vector<uint8_t>& bytes) const;
    int addSupportPillars(std::vector<glm::vec3>* outPoints, const std::vector<glm::vec3>& protectedPoints);
    // Props from below what the pillar pass left unsupported: rounds of concrete
    // posts (one voxel, or 2 x 2 when the settings ask), each judged before the
    // next, until the grid carries itself or the rounds run out. Returns the number
    // of posts; a sound grid is left untouched.
    int32_t propUnsupportedSpans(const PropSettings& settings = PropSettings{});

    // Strides of the voxel array (fixed or ring layout).
    int32_t rowStride() const { return streamed ? ringVoxels : nx; }
    int32_t layerStride() const { return streamed ? ringVoxels * ringVoxels : nx * nz; }

private:
    bool insideGrid(int32_t x, int32_t y, int32_t z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz;
    }
    void rebuildChunkList(const std::vector<int>& chunkIndices, Physics& physics, int threads);
    void uploadChunkMesh(TerrainChunk& chunk, const MeshData& mesh);
    void prepareMarks();

    void rebuildStreamedChunk(int chunkIndex, Physics& physics);
    void clearStreamedState();

    MeshData meshScratch_;           // one pair of arrays serves every rebuild of a frame
    // The lit pass's visible chunks, nearest first, reused every frame.
    mutable std::vector<std::pair<float, int>> drawOrder_;
    std::vector<glm::ivec3> stack_;  // flood stack of the piece searches

    // Streamed-ring work areas, kept so a frame's streaming allocates nothing.
    struct ColumnCandidate {
        int32_t slot = 0, x = 0, z = 0;
        int32_t distance = 0;  // squared column distance to the centre column
    };
    struct ChunkPriority {
        float priority = 0.0f;
        int32_t index = 0;
    };
    std::vector<uint8_t> columnScratch_;     // ny * 1024: a column on its way in or out
    std::vector<uint8_t> generatedScratch_;  // ny * 1024: the generated column to diff against
    std::vector<ColumnCandidate> candidates_;
    std::vector<ChunkPriority> rebuildOrder_;
    std::vector<int> nearChunks_;
};

[[gnu::always_inline]] inline int32_t Terrain::cellIndex(int32_t x, int32_t y, int32_t z) const {
    if (!streamed) return x + nx * (z + nz * y);
    const int32_t d = ringVoxels;
    return (x % d) + d * ((z % d) + d * y);
}

[[gnu::always_inline]] inline bool Terrain::isChunkColumnLoaded(int32_t x, int32_t z) const {
    if (x < 0 || z < 0) return false;
    const int32_t n = ringColumns;
    const int32_t columnX = x / kChunkSize, columnZ = z / kChunkSize;
    const size_t slot = size_t(columnX % n) + size_t(n) * size_t(columnZ % n);
    if (slot >= columnSlots.size()) return false;
    const ColumnSlot& s = columnSlots[slot];
    return s.resident && s.x == columnX && s.z == columnZ;
}

[[gnu::always_inline]] inline bool Terrain::isCellValid(int32_t x, int32_t y, int32_t z) const {
    if (!insideGrid(x, y, z)) return false;
    return !streamed || isChunkColumnLoaded(x, z);
}

[[gnu::always_inline]] inline uint8_t Terrain::cellAt(int32_t x, int32_t y, int32_t z) const {
    return isCellValid(x, y, z) ? voxels[size_t(cellIndex(x, y, z))] : 0;
}

[[gnu::always_inline]] inline uint8_t Terrain::rawCell(int32_t x, int32_t y, int32_t z) const {
    if (streamed && !isChunkColumnLoaded(x, z)) return 0;
    return voxels[size_t(cellIndex(x, y, z))];
}

inline glm::vec3 Terrain::voxelCenter(int32_t x, int32_t y, int32_t z) const {
    return origin + (glm::vec3(float(x), float(y), float(z)) + 0.5f) * voxelSize;
}

inline bool Terrain::isSolidAt(const glm::vec3& point) const {
    const float fx = (point.x - origin.x) / voxelSize;
    const float fy = (point.y - origin.y) / voxelSize;
    const float fz = (point.z - origin.z) / voxelSize;
    // In the grid when 0 <= f < n on every axis (the same as for the floor of f, the
    // extent being whole), and then the floor is the truncation. NaN fails every test.
    if (!(fx >= 0.0f && fy >= 0.0f && fz >= 0.0f && fx < float(nx) && fy < float(ny) && fz < float(nz))) return false;
    const int32_t x = int32_t(fx), y = int32_t(fy), z = int32_t(fz);
    if (!streamed) return voxels[size_t(x) + size_t(nx) * (size_t(z) + size_t(nz) * size_t(y))] != 0;
    return isChunkColumnLoaded(x, z) && voxels[size_t(cellIndex(x, y, z))] != 0;
}

// The voxel writer of map elements. Ignores voxels outside the grid and layer 0.
// Without `mark` it only writes the byte (a map built from scratch); with it, it
// skips non-resident columns and marks the chunks (the map editor's live edits).
void setMapVoxel(Terrain& terrain, bool mark, int32_t x, int32_t y, int32_t z, uint8_t material);

// Load-bearing materials: metal, concrete, brick, plaster, tile and glass.
bool isStructuralMaterial(uint8_t material);

// Value noise in [0, 1] shared by the colours and the map generators.
float valueNoise2D(float x, float z, int32_t seed);
float valueNoise3D(float x, float y, float z, int32_t seed);
float fbmNoise2D(float x, float z, int32_t seed, int octaves);
