// How many OpenAL buffers and sources the sound engine holds right now: each one
// its helpers made and have not deleted (audio/Audio.cpp counts them), and which
// of them belong to what. A long session reads it to show that the engine's
// voices and sounds stay bounded from one map to the next.
//
// Besides the voices made at start-up, the engine keeps two things that grow
// with use and stop at a bound: the sounds a test run decodes at their first
// play (at most one buffer a sound file) and the loop channels (one source and
// one buffer per looping sound, made at its first loop). The sounds playing
// (tracked sounds and phrases, one source and one buffer each) come and go.
#pragma once

struct AlObjectCounts {
    int buffers = 0;
    int sources = 0;
    int playing = 0;             // tracked sounds and phrases not yet freed
    int decodedOnFirstPlay = 0;  // buffers of sounds whose decoding was put off
    int loopChannels = 0;
};

AlObjectCounts liveAlObjects();
