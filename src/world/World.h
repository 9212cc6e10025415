// STUB (replaced by the World work): the running game as the shell sees it.
#pragma once
#include <string>

class Renderer;
class Audio;

class World {
public:
    void setAudio(Audio* audio) { audio_ = audio; }
    // Physics, shared meshes, the player's character and a first map.
    void init(Renderer& renderer);
    void shutdown();
    void saveStats();
    void setMenuOverWorld(bool on) { menuOverWorld_ = on; }

    // Read by the window title.
    const char* weaponName() const { return ""; }
    bool isSlowMotion() const { return false; }
    int livingPeopleCount() const { return 0; }
    int objectCount() const { return 0; }
    int debrisCubeCount() const { return 0; }
    int particleCount() const { return 0; }

    // Read by the rich-presence chooser.
    bool isMapEditorOpen() const { return false; }
    bool isDroneMissionActive() const { return false; }
    bool isRobotMode() const { return false; }
    bool isGodMode() const { return false; }
    int mapKind() const { return 0; }

    bool statsEnabled = false;
    std::string statsFile = "stats.ini";

private:
    Audio* audio_ = nullptr;
    bool menuOverWorld_ = false;
};
