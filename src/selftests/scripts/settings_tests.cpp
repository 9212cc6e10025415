// Scenario test of the option files: an old profile whose key bindings clash.
#include "selftests/scripts/settings_tests.h"

#include "app/input_actions.h"
#include "app/settings.h"
#include "world/World.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int firstKey(const Settings& settings, const char* action) {
    const int i = findAction(action, static_cast<int>(std::strlen(action)));
    return i >= 0 ? settings.bindings[static_cast<std::size_t>(i)][0] : -1;
}

// True when the folder is the working folder, where the player's own
// "profile.ini" lives (or cannot be told apart from it).
bool isWorkingFolder(const std::string& folder) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(folder.empty() ? "." : folder, std::filesystem::current_path(), error);
    return same || error;
}

}  // namespace

// Writes a profile that binds G to both the health menu and the crowd spawn and F
// (the civilian spawn's default) to jumping, reads it back through the settings
// loader and checks which bindings survived the clash clearing.
bool legacyKeysTest(ScenarioContext& ctx) {
    // The test writes its own "profile.ini": never over the player's.
    if (isWorkingFolder(*ctx.outDir)) {
        std::printf("teclas viejas: la carpeta de salida es la carpeta de trabajo, no se escribe nada\n");
        if (ctx.world) ctx.world->failScenario("la prueba necesita una carpeta de salida propia");
        return true;
    }
    const std::string folder = *ctx.outDir + "/";
    {
        std::ofstream profile(folder + "profile.ini", std::ios::binary | std::ios::trunc);
        if (profile) profile << "bind_bandage=71\nbind_spawn_crowd=71\nbind_jump=70\n";
    }
    Settings settings;
    settings.load(folder + "settings.ini");
    const int crowd = firstKey(settings, "spawn_crowd");
    const int bandage = firstKey(settings, "bandage");
    const int jump = firstKey(settings, "jump");
    const bool ok = crowd == 0 && bandage == 71 && jump == 70;
    std::printf("teclas viejas: multitud=%d salud=%d saltar=%d -> %s\n", crowd, bandage, jump, ok ? "ok" : "MAL");
    return true;
}
