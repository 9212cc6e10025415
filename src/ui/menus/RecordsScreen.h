// The records screen: the player's lifetime statistics read from the
// statistics store ("stats.ini") in three columns; it changes nothing. The
// main menu draws its "RÉCORDS" heading and a "VOLVER" button 436·s below it.
#pragma once
#include <string>

#include <glm/vec2.hpp>

class MenuState;
class StatsStore;
struct ImDrawList;

namespace RecordsScreen {

constexpr int kEntryCount = 29;

// The label (Spanish, translated when drawn) of entry i, null outside 0..28.
const char* label(int i);
// The value text of entry i from the store (every value 0 without one).
std::string valueText(int i, const StatsStore* stats);

void draw(MenuState& state, ImDrawList* draw, glm::vec2 pos, float s);

}  // namespace RecordsScreen
