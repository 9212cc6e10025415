// The wave shop's window over the rows of `shopItems` (world/ShopItems.h).
// What a purchase gives is the World's (world/world_shop.cpp).
#pragma once

#include "world/ShopItems.h"

class World;

// The shop's row name; "" outside the table.
const char* shopRowName(int item);

// One frame of the shop window while it is open; "LISTO" clears `open`.
void drawShopWindow(World& world, bool& open);
