// The environment panel: the running map's hour, weather and ambient sound,
// changed live from a side panel the player opens during play (N). Every
// control writes straight into the World's Environment, so the change shows and
// sounds in the same frame.
#include <cstdio>
#include <string>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "imgui.h"
#include "ui/kit/SidePanel.h"
#include "world/World.h"

void World::drawEnvironmentPanel() {
    World& world = *this;
    static SidePanel panel;
    Environment& env = world.scenario.environment;
    const float W = panel.begin("##ambiente", 430.0f, 880.0f, world.audio);
    const float s = panel.scale;
    const float x0 = panel.contentX;
    panel.title(tr("AMBIENTE"), tr("Se aplica en vivo"));

    panel.section(tr("RÁPIDO"));
    const int preset = panel.tileGrid(1, kWeatherPresetCount, [](int i) { return tr(weatherPresetName(i)); }, -1);
    if (preset >= 0) env.applyPreset(preset);

    char text[64];
    panel.section(tr("HORA DEL DÍA"));
    const int wholeHours = int(env.hour);
    std::snprintf(text, sizeof text, "%02d:%02d", wholeHours, int((env.hour - float(wholeHours)) * 60.0f));
    panel.slider(10, tr("Hora"), &env.hour, 0.0f, 23.99f, text);
    if (env.daySpeed < 0.05f) std::snprintf(text, sizeof text, "%s", tr("quieta"));
    else std::snprintf(text, sizeof text, tr("%.1f min/s"), double(env.daySpeed));
    panel.slider(11, tr("Velocidad"), &env.daySpeed, 0.0f, 30.0f, text);

    panel.section(tr("CLIMA"));
    panel.percentSlider(20, tr("Nubes"), &env.clouds);
    panel.percentSlider(21, tr("Lluvia"), &env.rain);
    panel.percentSlider(22, tr("Tormenta"), &env.storm);
    panel.percentSlider(23, tr("Niebla"), &env.fog);
    panel.percentSlider(24, tr("Nieve"), &env.snow);
    // The weather's next step hands a changed wind to the particles.
    panel.percentSlider(25, tr("Viento"), &env.wind);
    std::snprintf(text, sizeof text, "%.0f°", double(env.windDir));
    panel.slider(26, tr("Direccion"), &env.windDir, 0.0f, 360.0f, text);

    if (panel.tile(27, tr("RELÁMPAGO AHORA"), x0, panel.y, 0.55f * W, 34.0f * s, false)) world.triggerLightning();
    panel.y += 44.0f * s;

    panel.section(tr("SONIDO"));
    panel.checkbox(30, tr("Sonido ambiente"), &env.ambientSound, x0, 0.45f * W);
    panel.checkbox(31, tr("Eco"), &env.echo, x0 + 0.48f * W, 0.24f * W);
    panel.checkbox(32, tr("Pasos"), &env.footsteps, x0 + 0.74f * W, 0.26f * W);
    panel.y += 30.0f * s;
    panel.checkbox(33, tr("Mantener al cambiar de mapa"), &env.keepOnMapChange, x0, W);
    panel.y += 34.0f * s;

    panel.caption(world.isIndoors() ? tr("Estas adentro (lluvia en el techo, eco corto)") : tr("Estas afuera"));

    const std::string footer = bindingName(liveBindings(), Action::Environment) + " / ESC  " + tr("cerrar");
    panel.end(footer.c_str());
}
