// The wave shop's item count: the World's shop (world/world_shop.cpp) prices
// and sells the items, the shop window (app/shop_window.*) names them.
#pragma once

constexpr int kShopItemCount = 16;
