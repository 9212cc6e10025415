// STUB (replaced by the menus work): the front-end menu state as the shell sees it.
#pragma once

class MenuState {
public:
    bool isCharacterScreen() const { return false; }
    void resetToTop() {}

    // The binding slot the options screen is capturing a key for (-1 none).
    int rebindAction = -1;
    int rebindSlot = 0;
};
