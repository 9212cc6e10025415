// A headless UI frame loop for the front-end's tests: the UI library with the
// game's fonts (no GL), a display size, the vertex-offset flag the OpenGL back
// end sets (long goo strokes pass 65,536 vertices), keys pressed by GLFW code
// for one frame, and an injected mouse.
#pragma once
#include <GLFW/glfw3.h>

#include <cfloat>
#include <functional>
#include <vector>

#include "app/ui_setup.h"
#include "imgui.h"

class HeadlessUi {
public:
    explicit HeadlessUi(float width = 1600.0f, float height = 900.0f) {
        ImGui::CreateContext(sharedAtlas());
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        uiFonts() = sharedFonts();
        setDisplay(width, height);
        mouseOff();
    }
    ~HeadlessUi() {
        if (inFrame_) ImGui::EndFrame();
        ImGui::DestroyContext();
        uiFonts() = UiFonts{};
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    const UiFonts& fonts() const { return uiFonts(); }
    void setDisplay(float width, float height) { ImGui::GetIO().DisplaySize = ImVec2(width, height); }
    void moveMouse(float x, float y) { mouse_ = ImVec2(x, y); }
    void mouseOff() { mouse_ = ImVec2(-FLT_MAX, -FLT_MAX); }
    void setButton(bool down) { button_ = down; }
    // Down in the next frame only.
    void pressKey(int glfwKey) { keys_.push_back(glfwKey); }
    // The library's key map as the window's back end sets it: the keys its own
    // widget navigation reads.
    void mapNavigationKeys() {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
        io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
        io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
        io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
        io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
        io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
    }
    // Runs once a frame after the keys are set and before the frame starts (what
    // the main loop does between the window's events and the UI frame).
    std::function<void()> beforeNewFrame;

    void begin(float dt) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = dt;
        io.MousePos = mouse_;
        io.MouseDown[0] = button_;
        for (bool& k : io.KeysDown) k = false;
        for (int k : keys_) io.KeysDown[k] = true;
        keys_.clear();
        if (beforeNewFrame) beforeNewFrame();
        ImGui::NewFrame();
        inFrame_ = true;
    }
    void end() {
        ImGui::Render();
        inFrame_ = false;
    }
    template <class F>
    void frame(float dt, F&& body) {
        begin(dt);
        body();
        end();
    }

private:
    // The game's four fonts, rasterised once for the whole test program.
    static UiFonts& sharedFonts() {
        static UiFonts fonts;
        return fonts;
    }
    static ImFontAtlas* sharedAtlas() {
        static ImFontAtlas* atlas = [] {
            auto* a = new ImFontAtlas();
            a->AddFontDefault();
            sharedFonts() = loadRoleFonts(a);
            unsigned char* pixels = nullptr;
            int w = 0, h = 0;
            a->GetTexDataAsRGBA32(&pixels, &w, &h);
            return a;
        }();
        return atlas;
    }

    ImVec2 mouse_{-FLT_MAX, -FLT_MAX};
    bool button_ = false;
    bool inFrame_ = false;
    std::vector<int> keys_;
};
