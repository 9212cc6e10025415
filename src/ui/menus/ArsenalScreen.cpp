// The arsenal overlay and the weapon icons it shows.
#include "ui/menus/ArsenalScreen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "app/localization.h"
#include "app/ui_setup.h"
#include "audio/Audio.h"
#include "imgui.h"
#include "render/Renderer.h"
#include "ui/UiDraw.h"
#include "ui/menus/ArsenalRules.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

// Runs the arsenal overlay: weapon models are rendered into textures, and one immediate-mode pass
// per frame lays out, draws and reads input for the tabs, cards, number-key boxes and details
// column. draw() first sets the scale, frame time, audio, draw list and button font that button()
// and trackDrag() read, so those helpers work only inside it. A press on a card or filled box
// starts in trackDrag(), the boxes take the drop, and the end of draw() clears the drag. Slot
// changes are gathered and saved once at the end, while accessory changes are saved at once. Icons
// are kept between frames; the preview is redrawn each frame.
constexpr int kIconWidth = 256, kIconHeight = 160;
// Both targets have the 1.6 aspect that drawImageFit assumes (256/160 = 640/400 = 1.6); a size
// with another ratio would be drawn stretched.
constexpr int kPreviewWidth = 640, kPreviewHeight = 400;
constexpr float kIconYaw = 0.35f, kIconPitch = 0.3f;
// The same colour as the rectangle behind the preview in the details column, so the strips beside
// the fitted picture blend with it.
const glm::vec4 kBackground(0.07f, 0.045f, 0.045f, 1.0f);

uint32_t red(float a = 1.0f) { return packColor(1.0f, 0.18f, 0.12f, a); }
uint32_t grey(float a) { return packColor(0.62f, 0.58f, 0.58f, a); }
uint32_t cream(float a) { return packColor(0.92f, 0.88f, 0.86f, a); }

ImFont* orCurrent(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

void play(Audio* audio, Sfx sfx, float volume, float jitter) {
    if (audio != nullptr) audio->play(sfx, std::nullopt, volume, jitter, 1.0f);
}

// Closes 12·dt of the remaining gap per call: a fifth of it at 60 frames a second. The cap at 1
// makes a frame longer than 1/12 s land on the target instead of overshooting.
float approach(float value, float target, float dt) { return value + (target - value) * std::min(1.0f, 12.0f * dt); }

bool mouseIn(float x0, float y0, float x1, float y1) {
    // A plain rectangle test, half open so that touching rectangles never share a point. Unlike
    // IsItemHovered it still answers while another item is held, which the drop on a box relies
    // on.
    const ImVec2 m = ImGui::GetIO().MousePos;
    return m.x >= x0 && m.x < x1 && m.y >= y0 && m.y < y1;
}

// A weapon's translated display name (a custom one as its file gave it).
const char* weaponName(int id) {
    const WeaponStats* row = findWeaponRow(id);
    // An id without a row gives an empty string, which drawFittedText skips.
    return row != nullptr ? tr(row->name) : "";
}

// The press on a card or a box: remembers where it started; once the mouse has
// moved 6·s with the button held, the weapon is being dragged.
void trackDrag(ArsenalScreen& a, int weapon) {
    // Has to be called straight after the card's or box's button is submitted, because the ImGui
    // item queries below refer to the last item.
    const ImVec2 m = ImGui::GetIO().MousePos;
    if (ImGui::IsItemActivated()) {
        a.pressX = m.x;
        a.pressY = m.y;
        a.pressedWeapon = weapon;
    }
    // Once set, the dragged weapon stays until draw() clears it on release. The comparison with
    // the pressed weapon keeps a box whose content changed during the press from starting a drag
    // of its new weapon.
    if (ImGui::IsItemActive() && a.dragged < 0 && a.pressedWeapon == weapon &&
        std::hypot(m.x - a.pressX, m.y - a.pressY) >= 6.0f * a.scale)
        a.dragged = weapon;
}

}  // namespace

// The qualified name matters: an unqualified call here would call this same function again.
int weaponCategory(int weapon) { return arsenal::weaponCategory(weapon); }

// ---------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------
void drawFittedText(ImDrawList* draw, ImFont* font, float size, float x, float y, float width, uint32_t color,
                    const char* text, float align) {
    // Null and empty text end here, before anything is measured.
    if (text == nullptr || *text == '\0') return;
    font = orCurrent(font);
    const float w = textWidth(font, size, text);
    if (w > width && w > 0.0f) {
        // Text that is too wide shrinks to fit and moves down by half the lost height to stay
        // centred on its line: size 20 measuring 200 in a width of 100 becomes size 10, 5 lower.
        // It then fills the width, so the alignment no longer matters.
        const float fitted = size * width / w;
        drawShadowText(draw, font, fitted, ImVec2(x, y + (size - fitted) * 0.5f), color, text);
    } else {
        // The alignment is the share of free space put on the left: 0 is left, 0.5 centred, 1
        // right. Text 60 wide in 100 at 0.5 starts 20 in.
        drawShadowText(draw, font, size, ImVec2(x + (width - w) * align, y), color, text);
    }
}

void drawImageFit(ImDrawList* draw, uint32_t texture, float x0, float y0, float x1, float y1, uint32_t tint) {
    // Texture 0 is what iconTexture returns for a weapon without an icon, so such a picture is
    // simply left out.
    if (texture == 0 || x1 <= x0 || y1 <= y0) return;
    float w = x1 - x0, h = y1 - y0;
    // Fits the largest 1.6 rectangle inside the area and centres it: 200 x 100 gives 160 x 100,
    // and 100 x 100 gives 100 x 62.5.
    if (w / h > 1.6f) {
        w = h * 1.6f;
    } else {
        h = w / 1.6f;
    }
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // V runs from 1 to 0, which flips the picture vertically, since the first row of an OpenGL
    // render target is its bottom one.
    draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(cx - w * 0.5f, cy - h * 0.5f),
                   ImVec2(cx + w * 0.5f, cy + h * 0.5f), ImVec2(0, 1), ImVec2(1, 0), tint);
}

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------
void renderWeaponIcon(ArsenalScreen&, Renderer& renderer, RenderTarget& target, World& world, int weapon, float yaw,
                      float pitch) {
    // A target without a framebuffer is skipped, which lets renderWeaponIcons loop over all ids
    // although only usable weapons were given a target.
    if (target.fbo == 0 || weapon < 0 || weapon >= kWeaponCount) return;
    // The yaw turns the model about its own vertical axis first, then the pitch tips the result
    // towards the viewer. The quarter turn taken off the yaw lays the model's z axis across the
    // picture at yaw 0, giving a side view.
    const glm::mat4 model = glm::rotate(glm::mat4(1.0f), pitch, glm::vec3(1, 0, 0)) *
                            glm::rotate(glm::mat4(1.0f), yaw - 1.5707963f, glm::vec3(0, 1, 0));
    const glm::vec3 size = 2.0f * world.weaponView.weaponHalfExtents[size_t(weapon)];
    // The distance follows from the box diagonal, which does not change as the model turns, so the
    // preview keeps its size while swinging. A diagonal of 1 gives 1 / 0.268 · 0.92, about 3.43.
    // The 15 degrees are half of the 30 passed to renderPreview, so change both together. The 0.05
    // floor keeps the camera off the origin for a model without extents.
    const float d = std::max(glm::length(size), 0.05f) / std::tan(glm::radians(15.0f)) * 0.92f;
    Renderer::PreviewExtras extras;
    // Accessories get the same model matrix, so they turn with the weapon.
    world.collectAttachmentInstances(weapon, model, extras);
    renderer.renderPreview(target, world.weaponModelMesh(weapon), model, glm::vec3(0.0f, 0.0f, d),
                           30.0f, kBackground, &extras);
}

void createWeaponIcons(ArsenalScreen& arsenal, Renderer& renderer, World& world) {
    // The pointers are kept but not owned; refreshIcons, ensureIcons and draw() use them later, so
    // both objects must outlive their use here.
    arsenal.renderer = &renderer;
    arsenal.world = &world;
    for (int id = 0; id < kWeaponCount; ++id) {
        // Unusable ids keep a target without a framebuffer, and iconTexture then reports 0 for
        // them.
        if (!isUsableWeaponId(id)) continue;
        RenderTarget& icon = arsenal.icons[size_t(id)];
        createRenderTarget(renderer, icon, kIconWidth, kIconHeight);
        renderWeaponIcon(arsenal, renderer, icon, world, id, kIconYaw, kIconPitch);
    }
    createRenderTarget(renderer, arsenal.preview, kPreviewWidth, kPreviewHeight);
    // Set only after the targets exist, because refreshIcons takes it as leave to draw into them.
    arsenal.iconsCreated = true;
}

void renderWeaponIcons(ArsenalScreen& arsenal, Renderer& renderer, World& world) {
    // Redraws into the existing targets and creates none, so it is cheap on memory but costs a
    // render per usable weapon.
    for (int id = 0; id < kWeaponCount; ++id)
        renderWeaponIcon(arsenal, renderer, arsenal.icons[size_t(id)], world, id, kIconYaw, kIconPitch);
}

void ArsenalScreen::refreshIcons() {
    // Counts requests, including those that draw nothing because the icons do not exist yet. Those
    // lose nothing, since creation renders the World as it is then.
    ++iconRefreshes;
    if (iconsCreated && renderer != nullptr && world != nullptr) renderWeaponIcons(*this, *renderer, *world);
}

void ArsenalScreen::ensureIcons() {
    // Does nothing until createWeaponIcons has stored the renderer and World once. After release()
    // those pointers remain, so the next draw() builds the icons again.
    if (!iconsCreated && renderer != nullptr && world != nullptr) createWeaponIcons(*this, *renderer, *world);
}

uint32_t ArsenalScreen::iconTexture(int weapon) const {
    if (weapon < 0 || weapon >= kWeaponCount) return 0;
    const RenderTarget& icon = icons[size_t(weapon)];
    // The framebuffer, not the texture name, decides whether there is an icon, matching the test
    // in renderWeaponIcon.
    return icon.fbo != 0 ? icon.colorTex : 0;
}

void ArsenalScreen::release() {
    for (RenderTarget& icon : icons) icon.release();
    preview.release();
    // Clearing the flag is what makes ensureIcons rebuild; the renderer and World pointers are
    // left in place for it.
    iconsCreated = false;
}

// ---------------------------------------------------------------------------
// The overlay
// ---------------------------------------------------------------------------
bool ArsenalScreen::button(int id, const char* label, float x, float y, float w, float h, bool selected,
                           float labelSize) {
    const float s = scale;
    // The clickable area stays at the resting position while the drawn panel lifts, so the button
    // cannot slide away from a pointer at its lower edge and flicker.
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    ImGui::PushID(id + 1000);
    // ImGui asserts on a zero-sized invisible button, and tabs can be squeezed to zero width on a
    // narrow screen, hence the minimum of 1.
    const bool clicked = ImGui::InvisibleButton("##b", ImVec2(std::max(w, 1.0f), std::max(h, 1.0f)));
    ImGui::PopID();
    // Nothing lights up while a weapon is being dragged; only the boxes react then, through their
    // own test.
    const bool hovered = ImGui::IsItemHovered() && dragged < 0;
    if (hovered) {
        anyHovered = true;
        // The sound plays on entering, not on each hovered frame. The remembered id is shared with
        // the cards and boxes and is reset at the end of draw() when nothing was hovered.
        if (hoveredId != id) {
            hoveredId = id;
            play(audio, Sfx::ui_hover, 0.4f, 0.05f);
        }
    }
    // The double remainder keeps the index in 0..63 even for a negative id: -1 becomes 63. Ids 64
    // apart share an animation value, so new buttons should avoid that; those used here lie
    // between 1 and 47.
    float& anim = buttonAnims[size_t(((id % 64) + 64) % 64)];
    anim = approach(anim, hovered ? 1.0f : 0.0f, dt);
    // A selected button never looks less than three quarters lit, whatever its hover animation is
    // doing.
    const float hv = std::max(anim, selected ? 0.75f : 0.0f);
    const float lift = 2.0f * hv * s;
    drawPanel(drawList, ImVec2(x, y - lift), ImVec2(x + w, y + h - lift), s, 1.0f, (w - 12.0f * s) * hv + 12.0f * s,
              hv);
    drawFittedText(drawList, buttonFont, labelSize, x + 5.0f * s, y - lift + (h - labelSize) * 0.5f + 1.0f * s,
                   w - 10.0f * s, packColor(0.88f + 0.12f * hv, 0.84f, 0.82f, 1.0f), label, 0.5f);
    if (clicked) play(audio, Sfx::ui_click, 0.8f, 0.03f);
    return clicked;
}

void ArsenalScreen::draw(World& w, bool* open, float time, float frameDt) {
    dt = frameDt;
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    // The layout is designed for 1500 x 900 and scaled by the tighter side: 1920 x 1080 gives
    // min(1.28, 1.2) = 1.2.
    const float s = std::min(W / 1500.0f, H / 900.0f);
    scale = s;
    audio = w.audio;
    const UiFonts& fonts = uiFonts();
    ImFont* titleFont = orCurrent(fonts.title);
    ImFont* bodyFont = orCurrent(fonts.body);
    ImFont* smallFont = orCurrent(fonts.small);
    buttonFont = orCurrent(fonts.heading);

    ensureIcons();
    // 1. The selection and the turning preview.
    if (!isUsableWeaponId(selectedWeapon)) selectedWeapon = 0;
    // Comes after the selection was made valid, and redraws with the accessories fitted now. The
    // sines swing the yaw by 0.45 either way and the pitch between 0.17 and 0.33.
    if (renderer != nullptr)
        renderWeaponIcon(*this, *renderer, preview, w, selectedWeapon, 0.45f * std::sin(0.9f * time),
                         0.25f + 0.08f * std::sin(0.6f * time));

    // 2. Opening.
    const int frame = ImGui::GetFrameCount();
    // draw() is not told about closing: a gap in ImGui's frame count since its last call means the
    // overlay was shut in between, so this is a fresh opening.
    const bool opening = frame != lastFrame + 1;
    lastFrame = frame;
    if (opening) {
        openTime = 0.0f;
        // A drag or press left over from the last time must not carry on. The selected weapon is
        // kept, and the tab returns to "all" so that the list can scroll to it.
        dragged = hoveredId = pressedWeapon = -1;
        tab = 0;
    }
    openTime += dt;
    // The fade is complete after 0.2 s, when 5 · openTime reaches 1.
    const float f = smoothstep(5.0f * openTime);
    anyHovered = false;
    // Gathers the changes of the boxes and the slot buttons, so a frame writes the loadout at most
    // once.
    bool slotsChanged = false;

    // 3. The window and the background.
    beginScreenWindow("##armas", W, H);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    drawList = dl;
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), packColor(0.02f, 0.0f, 0.0f, 0.74f * f));
    const uint32_t glow = packColor(0.45f, 0.0f, 0.0f, (0.06f + 0.03f * std::sin(0.8f * time)) * f);
    // The same red with no alpha rather than transparent black, so the gradient fades without
    // darkening midway.
    const uint32_t clear = packColor(0.45f, 0.0f, 0.0f, 0.0f);
    dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(W, H * 0.5f), glow, glow, clear, clear);
    // The bars grow with the fade up to 4.5% of the height, but the layout below uses their final
    // size from the first frame, so nothing shifts during opening.
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(W, 0.045f * H * f), packColor(0, 0, 0, 1));
    dl->AddRectFilled(ImVec2(0, H - 0.045f * H * f), ImVec2(W, H), packColor(0, 0, 0, 1));

    // 4. Counting and the tab's list.
    const arsenal::TabList list = arsenal::tabList(tab, arsenal::registryCategories());
    tab = list.tab;

    // 5. Title.
    const float titleX = 0.04f * W, titleY = 0.045f * H + 8.0f * s;
    const char* title = tr("ARSENAL");
    drawSpacedText(dl, titleFont, 58.0f * s, ImVec2(titleX, titleY), packColor(1.0f, 0.18f, 0.12f, 1.0f), title,
                   4.0f * s);
    float titleW = 0.0f;  // as drawn: one character at a time, 4 s apart
    for (const char* c = title; *c != '\0';) {
        // At least one byte is taken per step, so a byte with no valid length cannot stall the
        // loop; the inner loop stops at the terminator if a character is cut short.
        const char* next = c + std::max(1, utf8Length(static_cast<unsigned char>(*c)));
        titleW += titleFont->CalcTextSizeA(58.0f * s, 1e9f, 0.0f, c, next).x + 4.0f * s;
        while (c < next && *c != '\0') ++c;
    }
    dl->AddRectFilled(ImVec2(titleX, 0.045f * H + 70.0f * s), ImVec2(titleX + 90.0f * s, 0.045f * H + 74.0f * s),
                      red());

    // 6. "CERRAR".
    const float closeX = 0.96f * W - 120.0f * s, closeY = 0.045f * H + 28.0f * s;
    // Closing only clears the flag: the rest of the frame is still drawn, so the window and clip
    // calls stay paired. With a null pointer the click has no effect beyond its sound.
    if (button(1, tr("CERRAR"), closeX, closeY, 120.0f * s, 34.0f * s, false, 19.0f * s) && open != nullptr)
        *open = false;

    // 7. Tabs.
    {
        char labels[arsenal::kCategoryCount][96];
        float widths[arsenal::kCategoryCount] = {};
        float total = 0.0f;
        int shown = 0;
        for (int c = 0; c < arsenal::kCategoryCount; ++c) {
            // Labels and widths are filled only for categories that hold weapons; the drawing loop
            // below must skip the same ones or it would read an unset label.
            if (list.counts[size_t(c)] == 0) continue;
            std::snprintf(labels[c], sizeof labels[c], "%s  %d", tr(arsenal::categoryName(c)), list.counts[size_t(c)]);
            widths[c] = textWidth(buttonFont, 19.0f * s, labels[c]) + 26.0f * s;
            total += widths[c] + (shown > 0 ? 6.0f * s : 0.0f);
            ++shown;
        }
        const float x0 = titleX + titleW + 64.0f * s;
        const float room = closeX - 20.0f * s - x0;
        // Squeezes the strip when it would run into the close button: 600 of room for 800 of tabs
        // gives 0.75, applied to widths, gaps and text alike. Negative room counts as 0, and an
        // empty strip avoids the division.
        const float k = total > 0.0f ? std::clamp(room / total, 0.0f, 1.0f) : 1.0f;
        float x = x0;
        for (int c = 0; c < arsenal::kCategoryCount; ++c) {
            if (list.counts[size_t(c)] == 0) continue;
            // The button call comes first so the tab is drawn whatever the comparison says.
            // Pressing the current tab keeps its scroll position.
            if (button(10 + c, labels[c], x, closeY, widths[c] * k, 34.0f * s, c == tab, 19.0f * s * k) && c != tab) {
                // This frame's list is already built, so the new tab's cards appear on the next
                // frame.
                tab = c;
                scroll = scrollTarget = 0.0f;
            }
            x += (widths[c] + 6.0f * s) * k;
        }
    }

    // 8. Layout.
    const float colW = 420.0f * s, colX1 = 0.96f * W, colX0 = colX1 - colW;
    const float y0 = 0.045f * H + 88.0f * s, y1 = 0.955f * H - 14.0f * s;
    const float gx0 = 0.04f * W, gx1 = colX0 - 14.0f * s;
    // Leaves 92 s below the grid for the boxes and 34 s for their heading.
    const float gy0 = y0, gy1 = y1 - 92.0f * s - 34.0f * s;
    const float g = 10.0f * s;
    const float gridW = gx1 - gx0, visible = std::max(0.0f, gy1 - gy0);
    // As many cards of at least 158 s as fit, never fewer than three. The gap is added to both
    // sides because n cards have n - 1 gaps. At 1500 x 900 the grid is 946 wide: 956 / 168 gives 5
    // columns, with cards 181.2 wide.
    const int columns = std::max(3, int((gridW + g) / (158.0f * s + g)));
    const float cardW = (gridW - float(columns - 1) * g) / float(columns);
    const float cardH = cardW / 1.6f + 26.0f * s;
    const int count = int(list.weapons.size());
    // Rounds up: 12 weapons in 5 columns take 16 / 5 = 3 rows.
    const int rows = (count + columns - 1) / columns;

    // 9. Scrolling.
    const float content = float(rows) * (cardH + g) + 5.0f * s - g + 4.0f * s;
    const float maxScroll = std::max(0.0f, content - visible);
    if (opening) {
        const auto at = std::find(list.weapons.begin(), list.weapons.end(), selectedWeapon);
        const int row = at == list.weapons.end() ? 0 : int(at - list.weapons.begin()) / columns;
        // Aims to put the middle of the selected weapon's row at the middle of the grid; the clamp
        // below corrects it near either end.
        scrollTarget = 5.0f * s + float(row) * (cardH + g) + cardH * 0.5f - visible * 0.5f;
    }
    // One wheel notch moves one row.
    if (mouseIn(gx0, gy0, gx1, gy1) && io.MouseWheel != 0.0f) scrollTarget -= io.MouseWheel * (cardH + g);
    scrollTarget = std::clamp(scrollTarget, 0.0f, maxScroll);
    // Eases towards the target, about 23% of the gap at 60 frames a second, but jumps there on
    // opening so the list does not glide past.
    scroll = opening ? scrollTarget : scroll + (scrollTarget - scroll) * std::min(1.0f, 14.0f * dt);

    // 10. Cards.
    dl->PushClipRect(ImVec2(gx0 - 2.0f * s, gy0), ImVec2(gx1, gy1), true);
    for (int i = 0; i < count; ++i) {
        const int id = list.weapons[size_t(i)];
        const float cx = gx0 + float(i % columns) * (cardW + g);
        const float cy = gy0 + 5.0f * s + float(i / columns) * (cardH + g) - scroll;
        if (cy + cardH < gy0 || cy > gy1) continue;
        const bool owned = w.weapons.ownedWeapons[size_t(id)];
        // The button covers only the card's visible part, so a card scrolled
        // half out of the grid never takes the clicks of the boxes below it.
        const float by0 = std::max(cy, gy0), by1 = std::min(cy + cardH, gy1);
        // Slivers are skipped because the button needs a real height.
        if (by1 - by0 < 1.0f) continue;
        ImGui::SetCursorScreenPos(ImVec2(cx, by0));
        ImGui::PushID(id);
        ImGui::InvisibleButton("##gun", ImVec2(cardW, by1 - by0));
        ImGui::PopID();
        const bool hovered = ImGui::IsItemHovered() && dragged < 0 && mouseIn(gx0, gy0, gx1, gy1);
        // Selects on the press, not on the release, since the same press may turn into a drag.
        if (ImGui::IsItemActivated() && mouseIn(gx0, gy0, gx1, gy1)) {
            selectedWeapon = id;
            play(audio, Sfx::ui_click, 0.7f, 0.03f);
        }
        // The order of the conditions matters: equipWeapon changes the World, so it must be
        // reached only after a double click on an owned card.
        if (hovered && ImGui::IsMouseDoubleClicked(0) && owned && arsenal::equipWeapon(w, id))
            play(audio, Sfx::gun_cock, 0.7f, 0.05f);
        // Still refers to the card's button, so no other item may be submitted in between. Unowned
        // weapons can be dragged too.
        trackDrag(*this, id);
        if (hovered) {
            anyHovered = true;
            if (hoveredId != id) {
                hoveredId = id;
                play(audio, Sfx::ui_hover, 0.4f, 0.05f);
            }
        }
        float& anim = cardAnims[size_t(id)];
        anim = approach(anim, hovered ? 1.0f : 0.0f, dt);
        const float h = std::max(anim, id == selectedWeapon ? 0.8f : 0.0f);
        const float top = cy - 3.0f * h * s;
        drawPanel(dl, ImVec2(cx, top), ImVec2(cx + cardW, top + cardH), s, 1.0f, (cardW - 14.0f * s) * h + 14.0f * s,
                  h);
        // Unowned weapons are drawn dark and do not brighten on hover.
        const float v = owned ? 0.82f + 0.18f * h : 0.36f;
        drawImageFit(dl, iconTexture(id), cx + 4.0f * s, top + 6.0f * s, cx + cardW - 4.0f * s,
                     top + cardH - 26.0f * s, packColor(v, v, v, 1.0f));
        const float b = owned ? 0.78f + 0.22f * h : 0.5f;
        drawFittedText(dl, buttonFont, 19.0f * s, cx + 8.0f * s, top + cardH - 24.0f * s, cardW - 16.0f * s,
                       packColor(b, b - 0.04f, b - 0.04f, 1.0f), weaponName(id), 0.0f);
        if (id == w.weapons.weaponId)
            dl->AddRectFilled(ImVec2(cx, top), ImVec2(cx + 3.0f * s, top + cardH), red());
        const int slot = arsenal::slotOf(w, id);
        if (slot >= 0) {
            const float bx = cx + cardW - 22.0f * s;
            dl->AddRectFilled(ImVec2(bx, top), ImVec2(cx + cardW, top + 22.0f * s), IM_COL32(216, 35, 25, 255));
            // The digit holds for slots 0..8 only: slot 0 shows "1" and slot 8 shows "9".
            const char digit[2] = {char('1' + slot), '\0'};
            const float dw = textWidth(buttonFont, 18.0f * s, digit);
            dl->AddText(buttonFont, 18.0f * s, ImVec2(bx + (22.0f * s - dw) * 0.5f, top + 2.0f * s),
                        IM_COL32(255, 255, 255, 255), digit);
        }
    }
    dl->PopClipRect();

    // 11. Scroll bar.
    if (maxScroll > 0.0f) {
        // The thumb's share of the track equals the visible share of the content: 400 visible of
        // 1000 gives 160. The minimum keeps it large enough to grab in long lists.
        const float thumb = std::max(visible * visible / content, 36.0f * s);
        const float tx = gx1 - 6.0f * s;
        const float ty = gy0 + (visible - thumb) * (scroll / maxScroll);
        ImGui::SetCursorScreenPos(ImVec2(gx1 - 18.0f * s, gy0));
        ImGui::InvisibleButton("##scroll", ImVec2(18.0f * s, std::max(visible, 1.0f)));
        const bool active = ImGui::IsItemActive();
        if (active) {
            // Puts the middle of the thumb under the pointer. Scroll and target are set together
            // so dragging has no easing, and the cards, already drawn, follow on the next frame.
            const float k = std::clamp((io.MousePos.y - gy0 - thumb * 0.5f) / std::max(1.0f, visible - thumb), 0.0f, 1.0f);
            scroll = scrollTarget = k * maxScroll;
        }
        dl->AddRectFilled(ImVec2(tx, gy0), ImVec2(gx1, gy1), IM_COL32(0, 0, 0, 170));
        dl->AddRectFilled(ImVec2(tx, ty), ImVec2(gx1, ty + thumb),
                          ImGui::IsItemHovered() || active ? red() : packColor(0.85f, 0.15f, 0.1f, 0.75f));
    }

    // 12. The number-key boxes.
    const float rowY = y1 - 92.0f * s;
    drawShadowText(dl, buttonFont, 22.0f * s, ImVec2(gx0, rowY - 28.0f * s), red(), tr("SLOTS"));
    {
        const char* hint = tr("Arrastrá un arma a un slot para asignarla. Click derecho: vaciar.");
        const float hw = textWidth(bodyFont, 15.0f * s, hint);
        drawShadowText(dl, bodyFont, 15.0f * s, ImVec2(gx1 - hw, rowY - 23.0f * s), grey(0.85f), hint);
    }
    const float boxW = (gridW - 8.0f * g) / 9.0f, boxH = 92.0f * s;
    for (int slot = 0; slot < arsenal::kSlotCount; ++slot) {
        // Read before this box handles its input; any value outside the weapon range counts as
        // empty.
        const int held = w.weapons.weaponSlots[size_t(slot)];
        const bool filled = held >= 0 && held < kWeaponCount;
        const float bx = gx0 + float(slot) * (boxW + g);
        ImGui::SetCursorScreenPos(ImVec2(bx, rowY));
        ImGui::PushID(200 + slot);
        ImGui::InvisibleButton("##slot", ImVec2(boxW, boxH));
        ImGui::PopID();
        // Tested by position because during a drag the pressed card or box is the active item, and
        // ImGui then reports no hover for the others.
        const bool over = mouseIn(bx, rowY, bx + boxW, rowY + boxH);
        const bool hovered = ImGui::IsItemHovered() && dragged < 0;
        const bool dropTarget = dragged >= 0 && over;
        if (filled) {
            if (ImGui::IsItemActivated()) selectedWeapon = held;
            // Lets a weapon be dragged from one box to another; empty boxes have nothing to pick
            // up.
            trackDrag(*this, held);
        }
        if (ImGui::IsItemClicked(1) && arsenal::clearSlot(w, slot)) slotsChanged = true;
        // Acts on the frame the button is released, which works because the dragged weapon is
        // cleared only after this loop. Dropping a weapon back on its own box is ignored, so a
        // shaky click causes no save.
        if (dropTarget && ImGui::IsMouseReleased(0) && dragged != held && arsenal::dropOnSlot(w, slot, dragged)) {
            slotsChanged = true;
            play(audio, Sfx::gun_cock, 0.7f, 0.05f);
        }
        if (hovered) {
            anyHovered = true;
            // The offset of 500 keeps box ids apart from the weapon and button ids that share the
            // remembered hover.
            if (hoveredId != 500 + slot) {
                hoveredId = 500 + slot;
                play(audio, Sfx::ui_hover, 0.4f, 0.05f);
            }
        }
        float& anim = slotAnims[size_t(slot)];
        anim = approach(anim, hovered || dropTarget ? 1.0f : 0.0f, dt);
        // Read again because a right click or drop just above may have changed it; the picture and
        // name then match the new content in the same frame.
        const int now = w.weapons.weaponSlots[size_t(slot)];
        const bool nowFilled = now >= 0 && now < kWeaponCount;
        const float h = std::max(anim, nowFilled && now == w.weapons.weaponId ? 0.6f : 0.0f);
        drawPanel(dl, ImVec2(bx, rowY), ImVec2(bx + boxW, rowY + boxH), s, 1.0f, (boxW - 14.0f * s) * h + 14.0f * s, h);
        if (nowFilled) {
            drawImageFit(dl, iconTexture(now), bx + 4.0f * s, rowY + 6.0f * s, bx + boxW - 4.0f * s,
                         rowY + boxH - 20.0f * s, packColor(1, 1, 1, 0.85f + 0.15f * h));
            drawFittedText(dl, bodyFont, 14.0f * s, bx + 4.0f * s, rowY + boxH - 19.0f * s, boxW - 8.0f * s,
                           packColor(0.92f, 0.88f, 0.86f, 0.8f + 0.2f * h), weaponName(now), 0.5f);
        } else {
            drawFittedText(dl, bodyFont, 14.0f * s, bx + 4.0f * s, rowY + boxH * 0.5f - 7.0f * s, boxW - 8.0f * s,
                           grey(0.6f), tr("vacio"), 0.5f);
        }
        const char digit[2] = {char('1' + slot), '\0'};
        dl->AddText(buttonFont, 22.0f * s, ImVec2(bx + 7.0f * s + 2.0f, rowY + 6.0f * s + 2.0f),
                    packColor(0, 0, 0, 0.7f), digit);
        dl->AddText(buttonFont, 22.0f * s, ImVec2(bx + 7.0f * s, rowY + 6.0f * s), nowFilled ? red() : grey(0.6f),
                    digit);
    }

    // 13. The details column.
    {
        const int id = selectedWeapon;
        // Indexed without a check: the selection was validated at the top of the frame and since
        // then can only have come from the tab's list or a filled box.
        const WeaponStats& row = weaponTable[size_t(id)];
        const bool owned = w.weapons.ownedWeapons[size_t(id)];
        drawPanel(dl, ImVec2(colX0, y0), ImVec2(colX1, y1), s, 1.0f, 60.0f * s, 0.0f);
        const float cx = colX0 + 18.0f * s, cw = colW - 36.0f * s;
        float y = y0 + 16.0f * s;
        dl->AddRectFilled(ImVec2(cx, y), ImVec2(cx + cw, y + 184.0f * s), packColor(0.07f, 0.045f, 0.045f, 1.0f));
        if (preview.fbo != 0)
            drawImageFit(dl, preview.colorTex, cx, y, cx + cw, y + 184.0f * s, packColor(1, 1, 1, 1));
        dl->AddRect(ImVec2(cx, y), ImVec2(cx + cw, y + 184.0f * s), packColor(1, 1, 1, 0.1f));
        y += 184.0f * s + 8.0f * s;
        drawFittedText(dl, titleFont, 42.0f * s, cx, y, cw, cream(1.0f), weaponName(id), 0.0f);
        y += 42.0f * s;
        const arsenal::Blurb blurb = arsenal::weaponBlurb(id);
        // Built-in texts are looked up again as table literals for tr, while texts from a
        // definition file go through trString.
        const std::string kind = blurb.builtInTexts ? std::string(tr(arsenal::builtInBlurb(id).kind)) : trString(blurb.kind);
        std::string kindLine = kind;
        // Melee weapons and those with a negative reserve show no category, the same test that
        // chooses the ammunition line below; id 21 is left out as well.
        if (!(row.melee || row.reserve < 0) && id != 21)
            kindLine += std::string("   -   ") + tr(arsenal::categoryName(arsenal::weaponCategory(id)));
        drawFittedText(dl, buttonFont, 18.0f * s, cx, y, cw, red(), kindLine.c_str(), 0.0f);
        y += 24.0f * s;
        if (!blurb.desc.empty()) {
            const std::string desc = blurb.builtInTexts ? std::string(tr(arsenal::builtInBlurb(id).desc)) : trString(blurb.desc);
            drawShadowText(dl, bodyFont, 16.0f * s, ImVec2(cx, y), grey(1.0f), desc.c_str(), cw);
            // Measured with the same font, size and wrap width as the drawing, so what follows
            // starts below the last line. Without a description the column moves up.
            y += bodyFont->CalcTextSizeA(16.0f * s, FLT_MAX, cw, desc.c_str()).y + 8.0f * s;
        }
        const char* barNames[3] = {tr("Daño"), tr("Cadencia"), tr("Alcance")};
        const float barValues[3] = {blurb.bars.damage, blurb.bars.rate, blurb.bars.range};
        for (int i = 0; i < 3; ++i) {
            drawShadowText(dl, bodyFont, 15.0f * s, ImVec2(cx, y), cream(0.9f), barNames[i]);
            const float bx0 = cx + 100.0f * s, bx1 = cx + cw, by = y + 6.0f * s;
            dl->AddRectFilled(ImVec2(bx0, by), ImVec2(bx1, by + 6.0f * s), IM_COL32(0, 0, 0, 170));
            // Clamped so a value outside 0..1 cannot draw past the track.
            dl->AddRectFilled(ImVec2(bx0, by), ImVec2(bx0 + (bx1 - bx0) * std::clamp(barValues[i], 0.0f, 1.0f), by + 6.0f * s),
                              red());
            y += 21.0f * s;
        }
        char ammo[128];
        // The other branch uses the translated text as the format, so each translation must keep
        // two %d, magazine first and reserve second.
        if (row.melee || row.reserve < 0)
            std::snprintf(ammo, sizeof ammo, "%s", tr("Sin municion"));
        else
            std::snprintf(ammo, sizeof ammo, tr("Cargador: %d   Reserva max: %d"), row.mag_size, row.reserve);
        drawShadowText(dl, bodyFont, 15.0f * s, ImVec2(cx, y), grey(1.0f), ammo);
        y += 28.0f * s;
        if (owned) {
            const bool inHand = w.weapons.weaponId == id;
            // The button is evaluated first so it is drawn in both states; pressing it for the
            // weapon already in hand equips nothing.
            if (button(2, inHand ? tr("EN LA MANO") : tr("EQUIPAR"), cx, y, cw, 38.0f * s, inHand, 22.0f * s) &&
                !inHand && arsenal::equipWeapon(w, id))
                play(audio, Sfx::gun_cock, 0.7f, 0.05f);
        } else {
            drawShadowText(dl, bodyFont, 15.0f * s, ImVec2(cx, y), grey(0.85f),
                           tr("Todavia no la tenes (oleadas: se levanta del piso)"), cw);
        }
        // The same step for the button and the notice, so the slot row does not move with
        // ownership.
        y += 50.0f * s;
        drawShadowText(dl, buttonFont, 20.0f * s, ImVec2(cx, y), red(), tr("SLOT"));
        y += 25.0f * s;
        const float sbw = (cw - 8.0f * 5.0f * s) / 9.0f;
        for (int slot = 0; slot < arsenal::kSlotCount; ++slot) {
            const char digit[2] = {char('1' + slot), '\0'};
            // Read before the click is handled, so the highlight follows a toggle on the next
            // frame.
            const bool here = w.weapons.weaponSlots[size_t(slot)] == id;
            if (button(20 + slot, digit, cx + float(slot) * (sbw + 5.0f * s), y, sbw, 30.0f * s, here, 19.0f * s) &&
                arsenal::toggleSlot(w, slot, id))
                slotsChanged = true;
        }
        y += 42.0f * s;
        bool headed = false;
        for (int aslot = 0; aslot < kAccessorySlots; ++aslot) {
            const std::vector<int> options = arsenal::accessoryOptions(w, id, aslot);
            // With fewer than two options there is nothing to step through, so the row is dropped;
            // the heading appears only with the first row that remains.
            if (options.size() < 2) continue;
            if (!headed) {
                drawShadowText(dl, buttonFont, 20.0f * s, ImVec2(cx, y), red(), tr("ACCESORIOS"));
                y += 26.0f * s;
                headed = true;
            }
            drawFittedText(dl, bodyFont, 15.0f * s, cx, y + 6.0f * s, 106.0f * s, cream(0.9f),
                           tr(arsenal::accessorySlotName(aslot)), 0.0f);
            const int fitted = w.attachmentIndex(id, aslot);
            int step = 0;
            // Each row uses two neighbouring ids from 40 up, so its arrows animate separately.
            // Both arrows are drawn before the step is applied.
            if (button(40 + aslot * 2, "<", cx + 112.0f * s, y, 30.0f * s, 28.0f * s, false, 19.0f * s)) step = -1;
            if (button(41 + aslot * 2, ">", cx + cw - 30.0f * s, y, 30.0f * s, 28.0f * s, false, 19.0f * s)) step = 1;
            const bool listed = std::find(options.begin(), options.end(), fitted) != options.end();
            // When the fitted accessory is not among the options the first one is shown, which is
            // also what steppedOption returns then, so an arrow press stores the option on
            // display.
            const int current = listed ? fitted : options.front();
            const std::vector<Accessory>& defs = w.accessoryDefinitions();
            // The "none" option is -1 and fails this test, so it gets the translated "Nada" rather
            // than an index into the definitions.
            const bool set = current >= 0 && current < int(defs.size());
            const std::string name = set ? trString(defs[size_t(current)].name) : std::string(tr("Nada"));
            const float nx0 = cx + 146.0f * s, nx1 = cx + cw - 34.0f * s;
            drawFittedText(dl, bodyFont, 16.0f * s, nx0, y + 5.0f * s, nx1 - nx0,
                           set ? cream(1.0f) : grey(0.8f), name.c_str(), 0.5f);
            if (step != 0) {
                const int next = arsenal::steppedOption(options, fitted, step);
                if (next != fitted) {
                    // Has to precede the icon render, which reads the fitted accessories from the
                    // World. Only this weapon's icon is redrawn; the large preview catches up at
                    // the start of the next frame.
                    w.setAttachment(id, aslot, next);
                    w.saveAttachmentChoices(attachmentsFile);
                    if (renderer != nullptr)
                        renderWeaponIcon(*this, *renderer, icons[size_t(id)], w, id, kIconYaw, kIconPitch);
                }
            }
            y += 34.0f * s;
        }
    }

    // 15. The dragged weapon follows the pointer.
    if (dragged >= 0) {
        // The foreground list lies above the windows and outside the grid's clipping, so the
        // picture can cross the whole screen.
        ImDrawList* fg = ImGui::GetForegroundDrawList();
        const ImVec2 m = io.MousePos;
        const float dw = 150.0f * s, dh = 150.0f * s / 1.6f;
        const ImVec2 a(m.x - dw * 0.5f, m.y - dh * 0.5f), b(m.x + dw * 0.5f, m.y + dh * 0.5f);
        drawImageFit(fg, iconTexture(dragged), a.x, a.y, b.x, b.y, packColor(1, 1, 1, 0.92f));
        fg->AddRect(a, b, red(), 0.0f, 0, 2.0f * s);
        // Cleared only here, after the boxes have seen the release; letting go anywhere else just
        // cancels the drag.
        if (!io.MouseDown[0]) dragged = -1;
    }
    if (!io.MouseDown[0]) pressedWeapon = -1;

    // 16. Hover reset and the key hint.
    if (!anyHovered) hoveredId = -1;
    drawShadowText(dl, smallFont, 15.0f * s, ImVec2(0.04f * W, H - 0.0225f * H - 7.5f * s), grey(0.85f * f),
                   tr("CLICK  elegir      DOBLE CLICK  equipar      ARRASTRAR  poner en un slot      RUEDA  ver más"
                      "      TAB / ESC  cerrar"));

    // 17. Saves.
    if (slotsChanged) w.saveLoadout(loadoutFile);
    // Closes what beginScreenWindow opened, so an early return added above would have to call it
    // too.
    endScreenWindow();
}
