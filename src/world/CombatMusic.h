// The background music's rules (world/world_music.cpp): the calm and combat
// loops cross-faded by one intensity that follows the danger around the
// player, and a heartbeat that rises as the health drops. Pure: the World
// step only counts the danger and applies the levels to the loops.
#pragma once

struct MusicInput {
    int danger = 0;              // hostiles near the player (a gunship 3, the abomination 4)
    bool playerDead = false;
    float health = 100.0f;       // the HUD health
    float dread = 0.0f;          // the sea monster's closeness, 0..1
    float sinceKill = 1e9f;      // s since the player's last kill
    float sinceHurt = 1e9f;      // s since the player was last hurt
};

struct MusicLevels {
    float intensity = 0.0f;      // 0 calm .. 1 full combat, after this step
    float heartbeat = 0.0f;      // 0 off .. 1
    float heartbeatVolume = 0.0f;
    float heartbeatPitch = 1.0f;
    float calmVolume = 0.0f;     // each loop plays only above 0.01
    float combatVolume = 0.0f;
    int crossed = 0;             // 1 rose to combat (0.5), -1 fell to calm (0.2), else 0
};

// The intensity the music heads for.
float musicTarget(const MusicInput& in);
// The heartbeat strength.
float musicHeartbeat(const MusicInput& in);
// One frame: the new intensity from the old, and the loop levels.
MusicLevels stepMusic(float intensity, const MusicInput& in, float dt);
