// STUB (replaced by the menus work): a plain column of the entries whose maps
// exist so far, over the menu scene.
#include "ui/menus/MainMenu.h"

#include "app/localization.h"
#include "app/ui_setup.h"
#include "imgui.h"

namespace MainMenu {

int draw(MenuState&, float, Settings&, bool& settingsChanged) {
    settingsChanged = false;
    struct Entry {
        const char* label;
        int result;
    };
    static const Entry kEntries[] = {
        {"JUGAR", 1},       {"BOSQUE PROCEDURAL", 2}, {"NOCHE EN EL BOSQUE", 5}, {"MAPA VACÍO", 3},
        {"DEMOLICIÓN", 4},  {"ARENA GORE", 6},        {"OLEADAS: HOSPITAL", 12}, {"CAZA", 28},
        {"CIUDAD", 29},     {"DESIERTO", 30},         {"SALIR", 17},
    };
    const ImGuiIO& io = ImGui::GetIO();
    const float s = io.DisplaySize.y / 900.0f;
    ImGui::SetNextWindowPos(ImVec2(80.0f * s, 120.0f * s));
    ImGui::Begin("##menu_principal", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushFont(uiFonts().title);
    ImGui::TextUnformatted("TESSARANTH");
    ImGui::PopFont();
    int result = 0;
    ImGui::PushFont(uiFonts().heading);
    for (const Entry& entry : kEntries) {
        if (ImGui::Button(tr(entry.label), ImVec2(360.0f * s, 0.0f))) result = entry.result;
    }
    ImGui::PopFont();
    ImGui::End();
    return result;
}

}  // namespace MainMenu
