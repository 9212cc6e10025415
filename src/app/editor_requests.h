// What the voxel-editor screen does with the two requests its panels can make in
// a frame: test the model in the game, and go back.
#pragma once
#include <functional>

#include <glm/vec3.hpp>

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
