// STUB (replaced by the sound-engine work): the sound engine as the shell sees it.
#pragma once

class Audio {
public:
    ~Audio() { shutdown(); }
    // Opens the device (or nothing with the offline flag) and loads the sound files.
    void init(bool offline);
    void shutdown();
    void setMenuMode(bool on);
    void setVolumes(float master, float effects, float voices, float music);
};
