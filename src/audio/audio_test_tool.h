// The "--audiotest" tool: a loudness check of a few test sounds on an offline
// mix, run from the command line before any window opens.
#pragma once

class Audio;

// Renders the next 0.4 s of the mix, prints "%-34s rms=%.4f %s" with the label,
// the level and OK (above 0.001) or SILENCIO, and returns the level.
float printLoudness(Audio& audio, const char* label);

// Runs the whole check on its own offline engine: nine measurement lines and
// the "manija liberada" line on standard output. Returns the exit code (0).
int runAudioTest();
