// Asset folders: where the game's data (sounds, fonts, definition files,
// thumbnails, sample maps, voxel models) is found. Nothing is cached: every
// call looks again, so a folder made while the game runs is picked up.
#pragma once
#include <string>
#include <vector>

// The candidate folders in order of preference: "assets", "../assets", then
// the development folder fixed at build time (empty when none was set).
std::vector<std::string> assetCandidates();

// The first candidate that is a directory (symbolic links followed); the last
// candidate when none is.
std::string firstExistingDir(const std::vector<std::string>& candidates);

// The assets folder.
std::string assetsRoot();

// assetsRoot() + "/models", created with its parents when missing (errors ignored).
// Never creates anything when the chosen root is empty.
std::string modelsDir();
