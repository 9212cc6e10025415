// Rich presence and window title. See shell_status.h.
#include "app/shell_status.h"

#include <cstdio>

#include "steam/Steam.h"

// Order matters: menu and editor return before the game flags are looked at, and mapKind counts
// only when no mode flag is set, so map 15 in god mode gives "#Status_God".
const char* chooseRichPresence(const PresenceInputs& in) {
    if (in.screen == 0) return "#Status_Menu";
    if (in.screen == 2) return "#Status_Editor";
    if (in.mapEditorOpen) return "#Status_MapEditor";
    if (in.droneMission) return "#Status_Drone";
    if (in.robotMode) return "#Status_Robot";
    if (in.godMode) return "#Status_God";
    if (in.mapKind == 15) return "#Status_War";
    if (in.mapKind == 16 || in.mapKind == 17) return "#Status_Trench";
    return "#Status_Playing";
}

bool RichPresenceSender::send(const char* token) {
    if (!steam::isRunning() || !token) return false;
    if (last_ == token) return false;
    // Remembered only past the running check, so a token refused earlier can still go out later.
    last_ = token;
    steam::setRichPresence("steam_display", last_);
    return true;
}

size_t formatWindowTitle(char* buf, size_t size, const TitleInputs& in) {
    if (!buf || size == 0) return 0;
    const int n = std::snprintf(buf, size,
                                "Tessaranth | %.0f FPS | %s%s | vivos: %d | objetos: %d | cubos: %d | particulas: %d",
                                in.fps, in.weaponName ? in.weaponName : "", in.slowMotion ? " | CAMARA LENTA" : "",
                                in.living, in.objects, in.cubes, in.particles);
    if (n < 0) {
        buf[0] = '\0';
        return 0;
    }
    // snprintf returns the length it wanted: with size 64 and 100 wanted, 63 characters are held
    // and 63 is returned.
    return size_t(n) < size ? size_t(n) : size - 1;
}
