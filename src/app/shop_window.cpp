// See shop_window.h.
#include "app/shop_window.h"

#include <cstdio>
#include <string>

#include "app/localization.h"
#include "imgui.h"
#include "world/World.h"

const char* shopRowName(int item) {
    return item >= 0 && item < kShopItemCount ? shopItems[size_t(item)].name : "";
}

void drawShopWindow(World& world, bool& open) {
    const ImGuiIO& io = ImGui::GetIO();
    // Sizes are laid out for a display 900 pixels high and scaled from there: at 1080 the factor
    // is 1.2, so the 620 wide window becomes 744.
    const float s = io.DisplaySize.y / 900.0f;
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // A height of 0 lets ImGui fit the window to its rows.
    ImGui::SetNextWindowSize(ImVec2(620.0f * s, 0.0f), ImGuiCond_Always);
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin((std::string(tr("TIENDA")) + "##shop").c_str(), nullptr, flags)) {
        ImGui::SetWindowFontScale(1.25f * s);
        // Read once per call, so after a purchase the balance and the enabled buttons follow on
        // the next frame.
        const int money = world.waveStatus().points;
        ImGui::TextColored(ImVec4(0.5f, 1.0f, 0.5f, 1.0f), tr("Plata: $%d"), money);
        ImGui::SameLine();
        ImGui::TextWrapped("%s", tr("   (la oleada espera mientras compras - O para cerrar)"));
        ImGui::Separator();
        for (int i = 0; i < kShopItemCount; ++i) {
            const bool owned = world.shopItemOwned(i);
            const int price = shopItems[size_t(i)].price;
            const bool affordable = money >= price;
            // Rows with the same price, or already owned, share a button label; the pushed index
            // keeps their ImGui IDs apart.
            ImGui::PushID(i);
            // A disabled button never reports a click, so buyShopItem is reached only for an item
            // not owned and within the balance; a price equal to the money still counts.
            ImGui::BeginDisabled(owned || !affordable);
            char label[32];
            std::snprintf(label, sizeof label, "$%d", price);
            if (ImGui::Button(owned ? tr("YA LO TENES") : label, ImVec2(130.0f * s, 0.0f))) world.buyShopItem(i);
            ImGui::EndDisabled();
            ImGui::SameLine();
            const ImVec4 colour = owned        ? ImVec4(0.5f, 0.5f, 0.5f, 1.0f)
                                  : affordable ? ImVec4(1.0f, 0.9f, 0.6f, 1.0f)
                                               : ImVec4(0.6f, 0.45f, 0.4f, 1.0f);
            ImGui::TextColored(colour, "%s", tr(shopItems[size_t(i)].name));
            ImGui::SameLine();
            ImGui::TextWrapped("- %s", tr(shopItems[size_t(i)].description));
            ImGui::PopID();
        }
        ImGui::Separator();
        if (ImGui::Button(tr("LISTO"), ImVec2(-1.0f, 0.0f))) open = false;
    }
    // ImGui requires End after every Begin, even when Begin returned false and the contents were
    // skipped.
    ImGui::End();
}
