// The match report: when a game mode or a drone mission is over the game
// darkens, a green (won) or red (lost) title drops in, the rows slide in with
// their values counting up, and two buttons offer "JUGAR OTRA VEZ" and "MENÚ
// PRINCIPAL". It reads `World::buildResults` every frame and keeps nothing; a
// click stores the restart request in the World (1 play again, which the World
// update carries out; 2 back to the menu, which the main loop carries out).
#pragma once
#include <string>

#include "modes/GameMode.h"

class World;
struct ImFont;

// A row's value as the report writes it.
std::string formatResultValue(double value, ResultFormat format, double total);

// What the report's layout gives, for the tests: the columns, rows per column
// and the buttons' top and size at display size W × H with n rows.
struct MatchReportLayout {
    int columns = 1;
    int rowsPerColumn = 0;
    float buttonTop = 0.0f, buttonWidth = 0.0f, buttonHeight = 0.0f;
    float firstButtonLeft = 0.0f, secondButtonLeft = 0.0f;
};
MatchReportLayout matchReportLayout(float W, float H, int rows, bool touch);

// Draws the report from these results (nothing before 0.6 s); returns the
// restart request a click made this frame (0 none, 1, 2).
int drawMatchReportResults(const Results& results, bool touch, ImFont* titleFont);
// Reads the World's results, draws, and stores a click's request in the World.
void drawMatchReport(World& world, bool touch, ImFont* titleFont);
