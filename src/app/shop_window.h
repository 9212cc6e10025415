// The wave shop's window: its rows' names and descriptions (Spanish texts,
// translated when drawn). Prices, weapons and what a purchase gives are the
// World's (world/world_shop.cpp).
#pragma once
#include <array>

#include "world/ShopItems.h"

class World;

struct ShopRow {
    const char* name;
    const char* description;
};

extern const std::array<ShopRow, kShopItemCount> kShopRows;

// The shop's row name; "" outside the table.
const char* shopRowName(int item);

// One frame of the shop window while it is open; "LISTO" clears `open`.
void drawShopWindow(World& world, bool& open);
