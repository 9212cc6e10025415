// How the player's body behind the character editor is seen: the editor steers
// it with the mouse, the shell hands it to the World's menu camera.
#pragma once

namespace CharacterEditor {

// The view of the body behind the editor: dragging with either button over the
// free middle of the screen turns it around the body, the wheel there brings it
// nearer or farther (turn in radians, distance in metres, 1.8 .. 6).
struct CharacterView {
    float turn = 0.0f;
    float distance = 3.9f;
};
// One frame of the view's mouse: the mouse at x with its motion dx since the
// last frame, whether a button is held, the wheel's steps, on a display W wide.
// Only the middle, between the part list and the panel, takes the mouse.
void steerCharacterView(CharacterView& view, float x, float dx, bool held, float wheel, float W);

}  // namespace CharacterEditor
