// STUB (replaced by the replay work): the one replay recorder and player.
#pragma once

class Replay {
public:
    static Replay& instance() {
        static Replay replay;
        return replay;
    }
    bool playing = false;
};
