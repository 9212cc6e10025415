// STUB (replaced by the menus work): the front-end menu state as the shell sees it.
#pragma once

class MenuState {
public:
    bool isCharacterScreen() const { return false; }
    void resetToTop() {}
    // Back to the first screen; with firstTime the opening animation plays again.
    void reset(bool firstTime) { openingPlayed = !firstTime; }
    // Shows a screen of the menu from the next frame on, scrolled to `scroll` pixels.
    void openScreenAt(int screen, float scroll) {
        currentScreen = screen;
        scrollY = scroll;
    }
    void setScroll(float scroll) { scrollY = scroll; }

    int currentScreen = 0;  // 0 title, 1 play cards, 2 options, 3 credits, 4 records ...
    float scrollY = 0.0f;

    // The binding slot the options screen is capturing a key for (-1 none).
    int rebindAction = -1;
    int rebindSlot = 0;
    // The map card chosen for god and robot mode (0 .. 6).
    int chosenMapIndex = 0;
    bool openingPlayed = false;
};
