// The spawn thumbnails: the list of photographs the scripted run "--spawnthumbs"
// takes (one per subject of the spawn panel and per map card), the filter of
// "THUMBS_ONLY", and the fixed camera each framing points at its subject.
//
// The run itself (selftests/scripts/spawn_menu_tests.cpp) restarts the map for
// every photograph, places the subject at (0, 0, 4), follows it with the camera
// and saves a BMP named after the thumbnail key; tools/make_thumbs.sh turns the
// pictures into the PNG files the panel reads.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

class SpawnTarget;
class World;

struct Shot {
    std::string name;  // the thumbnail key; saved as name + ".bmp"
    int mapKind = 2;
    int framing = 0;        // 0 spawn point, 1 person, 2 animal, 3 dog, 4 tornado, 5 gunship, 7 player's view
    float distance = 0.0f;  // m, camera distance from the subject
    float height = 0.0f;    // m, extra camera height
    float wait = 0.0f;      // s, from the spawn to the picture
    std::function<void(SpawnTarget&, const glm::vec3&)> spawn;  // may be empty
};

// Every photograph, in order (61).
std::vector<Shot> shots();
// The photographs whose names appear whole in the comma-separated list; the
// whole list when `only` is null (the variable is not set).
std::vector<Shot> filteredShots(const char* only);

// What the framings look for, found anew each frame.
struct ShotSubjects {
    bool person = false;            // the last person of the list
    glm::vec3 personBody{0.0f};
    float personHeading = 0.0f;
    bool animal = false;            // the animal nearest the map origin
    glm::vec3 animalPosition{0.0f};
    bool dog = false;               // the first dog or wolf, alive and with a body
    glm::vec3 dogBody{0.0f};
    glm::vec3 tornadoPosition{0.0f};
    glm::vec3 gunshipPosition{0.0f};
    glm::vec3 playerPosition{0.0f};
    glm::vec3 viewDirection{0.0f, 0.0f, 1.0f};
};
// The subjects as the World holds them this frame (god/world_spawn_target.cpp).
ShotSubjects shotSubjects(const World& world);

// The camera of a photograph's framing.
struct ShotCamera {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
};
ShotCamera shotCamera(const Shot& shot, const ShotSubjects& subjects);
