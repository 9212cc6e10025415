// STUB (replaced by the menus work): the front-end menu state as the shell sees it.
#pragma once

class MenuState {
public:
    bool isCharacterScreen() const { return false; }
};
