// The support gadgets' list: the selected entry and the choice of another.
#include "world/World.h"

Gadget* World::currentGadget() const {
    const int index = weapons.selectedGadget;
    if (index < 0 || index >= static_cast<int>(gadgets.size())) return nullptr;
    return gadgets[static_cast<size_t>(index)].get();
}

void World::selectGadget(int index) {
    if (index < 0 || index >= static_cast<int>(gadgets.size())) return;
    const Gadget* current = currentGadget();
    if (current != nullptr && current->isActive()) return;
    weapons.selectedGadget = index;
}
