// STUB (replaced by the sound-engine work): a silent engine.
#include "audio/Audio.h"

void Audio::init(bool) {}
void Audio::shutdown() {}
void Audio::setMenuMode(bool) {}
void Audio::setVolumes(float, float, float, float) {}
