// The wave shop's table: every row's name and description (Spanish texts,
// translated when drawn) and its price. The World's shop (world/world_shop.cpp)
// sells the rows and says what each gives; the shop window (app/shop_window.*)
// lists them.
#pragma once
#include <array>

constexpr int kShopItemCount = 16;

struct ShopItem {
    const char* name;
    const char* description;
    int price;
};

extern const std::array<ShopItem, kShopItemCount> shopItems;
