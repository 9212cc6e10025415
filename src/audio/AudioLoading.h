// When the sound engine decodes its one-shot files.
//
// The game decodes every one-shot file at `Audio::init`, so a sound never
// costs a file read when it plays. A scripted test run plays a handful of the
// set's hundreds of files and nobody hears them, so it puts each file's
// decoding off until its first play: `init` then only checks that the file
// opens as usable audio, and the counts, variants and voices come out the same.
#pragma once

// Applies to every later `Audio::init`; off unless a caller turns it on.
void decodeSoundsOnFirstPlay(bool on);
