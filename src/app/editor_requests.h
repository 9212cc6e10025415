// What the voxel-editor screen does with the two requests its panels can make in
// a frame: test the model in the game, and go back.
#pragma once
#include <functional>

#include <glm/vec3.hpp>

struct MouseState;
struct VoxelEditorInput;
class VoxelEditor;
struct ShellState;

struct EditorRequestActions {
    std::function<void()> startSandbox;                // a game on map kind 2, waves off
    std::function<void(glm::vec3&)> placementPoint;    // where the view meets the ground within 8 m
    std::function<void(const glm::vec3&)> spawnModel;  // the editor's document as a physics prop
    std::function<void()> backToMenu;
    std::function<void(bool)> captureMouse;
};

// Testing from an editor opened in the menu starts the sandbox first; then the
// prop is spawned and the game screen shown. Going back from an editor opened in
// the menu returns to the menu; otherwise both requests show the game screen
// with the mouse captured (never in test runs).
void carryEditorRequests(ShellState& s, bool test, bool back, const EditorRequestActions& a);

// The editor screen's frame between the devices and the requests. The game's
// mouse motion and wheel are taken here (the wheel goes to the editor), so none
// reaches the game later; then the editor's update, and only with a picture of
// at least 1 × 1 pixels its view (`render`) and panels. A frame without a
// picture asks for nothing, and an F5 pressed in it is dropped rather than kept
// for later. The two requests are written to `test` and `back`.
void editorFrame(VoxelEditor& editor, MouseState& mouse, VoxelEditorInput in, int width, int height, float dt,
                 const std::function<void(int, int)>& render, bool* test, bool* back);
