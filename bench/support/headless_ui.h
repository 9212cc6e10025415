// An ImGui context with the game's fonts and no renderer, for benchmarks that
// time one frame of a screen or panel: the draw lists are built, never drawn.
#pragma once

#include "app/ui_setup.h"
#include "imgui.h"

struct HeadlessUi {
    HeadlessUi(float width, float height) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.Fonts->AddFontDefault();
        uiFonts() = loadRoleFonts(io.Fonts);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.DisplaySize = ImVec2(width, height);
    }
    ~HeadlessUi() {
        ImGui::DestroyContext();
        uiFonts() = UiFonts{};
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One 60 Hz frame around `body`.
    template <class F>
    void frame(F&& body) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }
};
