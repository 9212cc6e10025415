// STUB (replaced by the voxel-editor work): the voxel model editor as the shell sees it.
#pragma once

class Renderer;
class Audio;

class VoxelEditor {
public:
    void init(Renderer& renderer) {}
    void setAudio(Audio* audio) {}
    void refreshFiles() {}
    // One frame of the editor screen: update, render and UI.
    void frame(float dt, int width, int height) {}
    void close() {}
};
