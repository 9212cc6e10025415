// What the spawn menu offers: the ten categories with their hints, the entries
// (people, animals, vehicles, disasters, props, saved models and maps) and the
// action each one runs, where it places its subject and whether the panel closes
// afterwards.
//
// The catalogue is rebuilt by every frame of the panel from the fixed table in
// SpawnCatalogue.cpp, the three prop templates and the names of the saved models.
// Its actions reach the game only through `SpawnTarget`, so the table can be
// checked against a recording stand-in; `WorldSpawnTarget` is the real one.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

class World;
struct PropAsset;
struct QuadSpecies;

// The World's operations the spawn menu and its thumbnail photographs call.
class SpawnTarget {
public:
    virtual ~SpawnTarget() = default;
    // The aim point within `distance` m: true on an upward surface, else false
    // and the point 4 m ahead at foot height.
    virtual bool findPlacementPoint(float distance, glm::vec3& point) = 0;
    virtual glm::vec3 playerPosition() = 0;
    virtual float viewYaw() = 0;
    // While set, new people wear the spawn outfit chosen in the panel.
    virtual void setSpawnDressed(bool on) = 0;
    virtual void spawnPerson(bool zombie, const glm::vec3& point, bool soldier, int zombieKind, int role) = 0;
    virtual void spawnBalancer(const glm::vec3& point, float heading) = 0;
    virtual void spawnSwatTeam(const glm::vec3& point) = 0;
    virtual void spawnAbomination(const glm::vec3& point) = 0;
    virtual void spawnShielder(const glm::vec3& point) = 0;
    virtual void spawnRider(const glm::vec3& point, int role, int side) = 0;
    virtual void spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading) = 0;
    virtual void spawnDog(const glm::vec3& point, bool wolf) = 0;
    virtual void spawnCar(int type, const glm::vec3& point, float heading, int paint) = 0;
    virtual void spawnJeep(const glm::vec3& point, float heading, int paint) = 0;
    virtual void spawnMotorbike(const glm::vec3& point, float heading) = 0;
    virtual void spawnTank(const glm::vec3& point, float heading) = 0;
    virtual void spawnBoat(int type, const glm::vec3& point, float heading) = 0;
    virtual void setScooterActive(bool on) = 0;
    virtual void spawnSubmarine(const glm::vec3& point, float heading) = 0;
    virtual void spawnPlane(int type, const glm::vec3& point, float heading) = 0;
    virtual void startRace() = 0;
    virtual void spawnGunship() = 0;
    virtual void startTornado() = 0;
    virtual void startEarthquake() = 0;
    virtual void startMeteorShower() = 0;
    virtual void spawnShredder(const glm::vec3& point) = 0;
    virtual void spawnVoxelModel(const PropAsset& asset, const glm::vec3& point) = 0;
    // Restarts the World on another map: nothing of the running one survives.
    virtual void newGame(int mapKind, bool wave) = 0;
    // Reads the saved model of that name; false when its file cannot be read.
    virtual bool loadModel(const std::string& name, PropAsset& asset) = 0;
};

// The spawn operations of a real World (god/world_spawn_target.cpp), each
// forwarded to the feature that built its subject.
class WorldSpawnTarget final : public SpawnTarget {
public:
    // `modelsDir`: the folder of the saved models (the voxel editor's).
    explicit WorldSpawnTarget(World& w, std::string modelsDir = {}) : world(w), models(std::move(modelsDir)) {}
    bool findPlacementPoint(float distance, glm::vec3& point) override;
    glm::vec3 playerPosition() override;
    float viewYaw() override;
    void setSpawnDressed(bool on) override;
    void spawnPerson(bool zombie, const glm::vec3& point, bool soldier, int zombieKind, int role) override;
    void spawnBalancer(const glm::vec3& point, float heading) override;
    void spawnSwatTeam(const glm::vec3& point) override;
    void spawnAbomination(const glm::vec3& point) override;
    void spawnShielder(const glm::vec3& point) override;
    void spawnRider(const glm::vec3& point, int role, int side) override;
    void spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading) override;
    void spawnDog(const glm::vec3& point, bool wolf) override;
    void spawnCar(int type, const glm::vec3& point, float heading, int paint) override;
    void spawnJeep(const glm::vec3& point, float heading, int paint) override;
    void spawnMotorbike(const glm::vec3& point, float heading) override;
    void spawnTank(const glm::vec3& point, float heading) override;
    void spawnBoat(int type, const glm::vec3& point, float heading) override;
    void setScooterActive(bool on) override;
    void spawnSubmarine(const glm::vec3& point, float heading) override;
    void spawnPlane(int type, const glm::vec3& point, float heading) override;
    void startRace() override;
    void spawnGunship() override;
    void startTornado() override;
    void startEarthquake() override;
    void startMeteorShower() override;
    void spawnShredder(const glm::vec3& point) override;
    void spawnVoxelModel(const PropAsset& asset, const glm::vec3& point) override;
    void newGame(int mapKind, bool wave) override;
    bool loadModel(const std::string& name, PropAsset& asset) override;

private:
    World& world;
    std::string models;
};

// One entry of the menu. The texts point at fixed texts (the translation table,
// the literal keys) or at the caller's model names, which outlive the catalogue:
// a frame's rebuild allocates nothing per entry.
struct SpawnEntry {
    int category = 0;           // 0..9
    const char* label = "";     // translated when built; a saved model's name as it is
    std::function<void()> action;
    bool closesMenu = false;
    const char* thumbKey = "";  // picture "thumbs/<key>.png"; empty for saved models
};

constexpr int kSpawnCategoryCount = 10;
constexpr int kSpawnModelsCategory = 8;
constexpr int kSpawnMapsCategory = 9;

// The ten category names (0..9) followed by their ten hints (10..19), Spanish
// source texts to pass through `tr`.
extern const std::array<const char*, 2 * kSpawnCategoryCount> spawnCategoryTexts;

// The catalogue itself is built by SpawnMenu::buildCatalogue (SpawnMenu.h),
// with the builders SpawnMenu::addPerson, addMap and spawnNewModel.
