// The map editor's Workshop box: the preview photo, the title, description,
// visibility and change note, the agreement, and publishing with its progress
// and result. What it decides lives in steam/WorkshopBox; this file only draws.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/localization.h"
#include "editors/MapEditorUi.h"
#include "editors/maps/MapEditor.h"
#include "imgui.h"
#include "steam/Workshop.h"
#include "steam/WorkshopBox.h"
#include "ui/MenuWidgets.h"
#include "ui/UiDraw.h"
#include "ui/kit/EditorKit.h"

namespace {

// Built on the first call and kept until the program ends, so the visibility, the change note and
// an uncleared error text outlast closing the box.
WorkshopBoxForm& boxForm() {
    static WorkshopBoxForm form;
    return form;
}

// The change note's field buffer. The form's string is the note (what the
// next update sends); the field shows it afresh each frame, so the two never
// part: a publish that clears the note empties the field, a failed save keeps both.
char gNote[256] = {};

// Only the shared panel number changes; the form and the publish status stay as they are, so a
// caller that wants the result gone clears it first.
void closeBox() { mapEditorUiState().openPanel = MapPanel::None; }

// Keeps a 16:9 frame at the panel's full width: 320 wide gives 180 high. The height is added to
// `kit.y` even when nothing is drawn, so the rows below keep their places.
void previewArea(ui::Kit& kit) {
    const float h = kit.width * 9.0f / 16.0f;
    if (kit.visible) {
        const ImVec2 lo(kit.x, kit.y), hi(kit.x + kit.width, kit.y + h);
        kit.drawList->AddRectFilled(lo, hi, packColor(0.0f, 0.0f, 0.0f, 0.8f * kit.alpha));
        // Texture 0 means there is no photo yet; the dark rectangle then stays as the placeholder.
        if (const uint32_t tex = workshopPreviewTexture())
            kit.drawList->AddImage(ImTextureID(uintptr_t(tex)), lo, hi, ImVec2(0, 0), ImVec2(1, 1),
                                   packColor(1.0f, 1.0f, 1.0f, kit.alpha));
        kit.drawList->AddRect(lo, hi, packColor(1.0f, 1.0f, 1.0f, 0.14f * kit.alpha));
    }
    kit.y += h + 10.0f * kit.scale;
}

// The fill is `progress` of the width, so 0.25 of a 400 wide panel paints 100. The clamp keeps a
// value outside 0..1 from drawing past the track or backwards.
void progressBar(ui::Kit& kit, float progress) {
    const float h = 8.0f * kit.scale;
    if (kit.visible) {
        kit.drawList->AddRectFilled(ImVec2(kit.x, kit.y), ImVec2(kit.x + kit.width, kit.y + h),
                                    packColor(0.0f, 0.0f, 0.0f, 0.67f * kit.alpha));
        kit.drawList->AddRectFilled(ImVec2(kit.x, kit.y),
                                    ImVec2(kit.x + kit.width * std::clamp(progress, 0.0f, 1.0f), kit.y + h),
                                    packColor(1.0f, 0.18f, 0.12f, kit.alpha));
    }
    kit.y += h + 12.0f * kit.scale;
}

// "Leer el acuerdo": underlined text that fades to a lighter red under the pointer.
bool agreementLink(ui::Kit& kit) {
    const char* label = tr("Leer el acuerdo");
    ImFont* font = kit.fonts != nullptr && kit.fonts->body != nullptr ? kit.fonts->body : ImGui::GetFont();
    const float px = 17.0f * kit.scale;
    const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, label);
    bool clicked = false;
    if (kit.visible) {
        float hover = 0.0f;
        // The hit area reaches slightly below the text so that the underline takes clicks too.
        // `hover` comes back as the fade amount and lifts the green from 0.45 towards 0.75.
        clicked = kit.interact(640, kit.x, kit.y, size.x, size.y + 2.0f * kit.scale, true, false, &hover);
        const uint32_t colour = packColor(1.0f, 0.45f + 0.3f * hover, 0.35f, kit.alpha);
        kit.drawList->AddText(font, px, ImVec2(kit.x, kit.y), colour, label);
        kit.drawList->AddLine(ImVec2(kit.x, kit.y + size.y), ImVec2(kit.x + size.x, kit.y + size.y), colour,
                              std::max(1.0f, kit.scale));
    }
    kit.y += size.y + 24.0f * kit.scale;
    return clicked;
}

// Shows one of three states, tested in this order: still running, failed, published. `succeeded`
// is looked at only once `finished` is set, so a running publish never shows as an error.
void publishingView(ui::Kit& kit, const WorkshopPublishStatus& status) {
    if (!status.finished) {
        kit.paragraph(tr(status.statusText.c_str()), packColor(0.92f, 0.88f, 0.86f, kit.alpha), 20.0f);
        progressBar(kit, status.progress);
        return;
    }
    if (!status.succeeded) {
        kit.paragraph(tr(status.errorText.c_str()), packColor(1.0f, 0.45f, 0.35f, kit.alpha), 20.0f);
        // Clearing the status without closing the box brings the form back on the next frame, with
        // its fields intact for another try.
        if (kit.button(610, tr("Cerrar"))) clearPublishStatus();
        return;
    }
    kit.paragraph(tr("¡Publicado! Ya lo pueden bajar desde el Workshop."), packColor(0.5f, 1.0f, 0.5f, kit.alpha), 20.0f);
    if (status.needsLegalAgreement) {
        kit.paragraph(tr("Tu mapa queda oculto hasta que aceptes el acuerdo del Workshop: abrí la página del mapa y "
                         "aceptalo arriba."),
                      packColor(1.0f, 0.8f, 0.3f, kit.alpha), 18.0f);
    }
    const uint64_t item = status.itemId;
    // The pair gives 0 for the first button and 1 for the second. Opening the item page leaves
    // this result on screen; only the second button clears it and closes the box.
    const int pressed = ui::buttonPair(kit, 611, tr("Ver en Steam"), true, true, 612, tr("Cerrar"), true);
    if (pressed == 0) openWorkshopItemPage(item);
    if (pressed == 1) {
        clearPublishStatus();
        closeBox();
    }
}

}  // namespace

void requestWorkshopShot() {
    mapEditorUiState().workshopRequest = true;
}

// Runs once per frame and draws one view below the photo: an active publish first, then the form's
// own error, and the editable form only when neither is present. The early returns therefore keep
// the title, description and note from being edited while a publish is shown.
void workshopBox(ui::Kit& kit, World& world, MapDoc& doc, MapEditState& st, int& action) {
    MapEditorUiState& ui = mapEditorUiState();
    WorkshopBoxForm& form = boxForm();
    const uint32_t grey = packColor(0.76f, 0.72f, 0.72f, kit.alpha);
    kit.header(tr("PUBLICAR EN EL WORKSHOP"));
    previewArea(kit);
    const WorkshopPublishStatus& status = publishStatus();
    if (status.active) {
        publishingView(kit, status);
        return;
    }
    if (!form.errorText.empty()) {
        // The box's own failure (the save before publishing), shown like a publish error.
        kit.paragraph(tr(form.errorText.c_str()), packColor(1.0f, 0.45f, 0.35f, kit.alpha), 20.0f);
        if (kit.button(613, tr("Cerrar"))) form.errorText.clear();
        return;
    }
    if (kit.button(600, tr("Sacar otra foto"))) action = MapEditorAction::WorkshopShot;
    kit.paragraph(tr("La foto es lo que ve la cámara ahora."), grey, 16.0f);

    kit.header(tr("Título"));
    if (kit.textField("##wtitulo", ui.title, sizeof ui.title)) {
        // The document takes the whole title, while `ui.name` holds at most 63 bytes and a
        // terminator: a 100-byte title stays whole in the document and is cut only in that buffer.
        doc.name = ui.title;
        // The MAPA panel's shorter field takes whole characters only.
        std::snprintf(ui.name, sizeof ui.name, "%s", cutUtf8(ui.title, sizeof ui.name - 1).c_str());
        // Keeping the copy equal to the document marks this edit as already seen, so
        // syncMapEditorFields has no change to refill the buffers from. The description below does
        // the same.
        ui.nameCopy = doc.name;
        st.dirty = true;
    }
    kit.header(tr("Descripción"));
    if (kit.textField("##wdesc", ui.description, sizeof ui.description, 76.0f * kit.scale)) {
        doc.description = ui.description;
        ui.descriptionCopy = doc.description;
        st.dirty = true;
    }
    kit.header(tr("Quién lo ve"));
    const char* const seen[3] = {tr("Todos"), tr("Solo amigos"), tr("Solo yo")};
    kit.choiceGrid(620, &form.visibility, seen, 3, 3);

    const bool update = workshopUpdateMode(doc);
    if (update) {
        kit.paragraph(tr("Ya lo publicaste: se actualiza el mismo mapa (votos y suscriptores se mantienen)."),
                      packColor(1.0f, 0.8f, 0.3f, kit.alpha), 18.0f);
        kit.header(tr("Qué cambió (opcional)"));
        // Refilled before the field is drawn, cut to 255 bytes on a character boundary. The form's
        // string is written back only when the field reports an edit, so merely showing a longer
        // note doesn't shorten it.
        std::snprintf(gNote, sizeof gNote, "%s", cutUtf8(form.changeNote, sizeof gNote - 1).c_str());
        if (kit.textField("##wnota", gNote, sizeof gNote)) form.changeNote = gNote;
    }
    kit.paragraph(tr("Al publicar aceptás el acuerdo de suscriptor del Workshop de Steam."), grey, 16.0f);
    kit.paragraph(tr("Lo que publicás es tu responsabilidad: tiene que ser tuyo y respetar las reglas de Steam. "
                     "Halvane Games no revisa los mapas de la comunidad."),
                  grey, 16.0f);
    if (agreementLink(kit)) openWorkshopAgreement();

    const char* blocker = workshopPublishBlocker(doc);
    if (blocker != nullptr && blocker[0] != '\0')
        kit.paragraph(tr(blocker), packColor(1.0f, 0.45f, 0.35f, kit.alpha), 18.0f);
    // The publish button is enabled only when `blocker` is null, and its label depends on the
    // document; the cancel button always works.
    const int pressed = ui::buttonPair(kit, 630, tr(workshopPublishLabel(doc)), blocker == nullptr, true, 631,
                                       tr("Cancelar"), true);
    if (pressed == 0) {
        // The save step is passed in as a callback that writes the world's edited map and reports
        // whether that worked; it ignores its MapDoc argument.
        publishMapFromBox(doc, form, [&world](MapDoc&) { return saveEditedMap(world); });
    }
    // Cancelling undoes nothing: title and description edits are already in the document, and the
    // note and visibility wait in the form.
    if (pressed == 1) closeBox();
}
