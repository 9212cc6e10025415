/*
 * Drives a scripted mouse over the main menu and takes pictures along the way. Each frame the
 * elapsed time picks a screen position, which goes into the context's mouse together with two
 * short clicks, and a table of times names the pictures. Positions, clicks and pictures share one
 * clock offset by 2.5 s, so they must be retimed together.
 */
#include "selftests/scripts/menu_tests.h"

#include <algorithm>

#include "audio/Audio.h"
#include "imgui.h"
#include "selftests/script_toolkit.h"
#include "ui/menus/MenuState.h"

bool gooTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/goo", shots);
    (void)world;
    if (ctx.menu && ctx.menu->audio) ctx.menu->audio->logSounds = true;

    // The mouse's path over the title screen and the play cards.
    const double tau = elapsed - 2.5;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float W = display.x, H = display.y;
    // Layout lengths scale with the window. At 1600 x 900, s is 1, L is 88, Y is 346.5 and m is
    // 14.85, so the first stop lands at (348, 407.5).
    const float s = H / 900.0f;
    const float L = 0.055f * W, Y = 0.385f * H;
    const float m = std::min(0.8f * W / 60.0f, 0.0165f * H);
    float x = 0.8f * W, y = 0.5f * H;
    if (tau > 2.5 && tau < 4.0) {
        x = L + 260.0f * s;
        y = Y + 61.0f * s;
    } else if (tau >= 4.0 && tau < 4.25) {
        // Runs from 0 to 1 in a quarter second, joining the stops before and after without a jump.
        const float u = float(4.0 * (tau - 4.0));
        x = L + (260.0f + 60.0f * u) * s;
        y = Y + (61.0f + 234.0f * u) * s;
    } else if (tau >= 4.25 && tau < 5.5) {
        x = L + 320.0f * s;
        y = Y + 295.0f * s;
    } else if (tau >= 5.5 && tau < 6.3) {
        x = L + 420.0f * s;
        y = 7.0f * m + 0.11f * H + 35.0f * s;
    } else if (tau >= 6.3 && tau < 7.6) {
        x = L + 60.0f * s;
        y = Y + 25.0f * s;
    } else if (tau >= 7.6) {
        x = L + 140.0f * s;
        y = 3.85f * m + 0.075f * H + 199.0f * s;
    }
    if (ctx.mouse) {
        ctx.mouse->active = true;
        ctx.mouse->x = x;
        ctx.mouse->y = y;
        // Each click holds for 0.05 s, and its time must fall inside the stop it is meant for: 6.8
        // in the 6.3 to 7.6 stop, 8.9 in the last one.
        if (crossed(2.5 + 6.8) || crossed(2.5 + 8.9)) ctx.mouse->down = true;
        if (crossed(2.5 + 6.85) || crossed(2.5 + 8.95)) ctx.mouse->down = false;
    }

    struct Shot {
        double tau;
        const char* name;
    };
    static constexpr Shot kShots[] = {
        {2.2, "lejos"},      {3.4, "jugar"},       {4.15, "estirando"},   {5.3, "opciones"},
        {6.1, "titulo"},     {6.6, "agarrado"},    {6.98, "apretando"},   {7.25, "salpicadura"},
        {8.6, "tarjeta"},    {9.08, "tarjeta_apretando"}, {9.4, "categoria"},
    };
    for (const Shot& step : kShots) {
        if (crossed(2.5 + step.tau)) shot(step.name);
    }
    return tau > 9.8;
}
