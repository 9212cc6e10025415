// See controls_banner.h.
#include "app/controls_banner.h"

// Builds the start-up key list as one string, line by line, leaving out the keys of panels whose
// flag is off. Each optional entry brings its own leading " | " and is added before the newline
// that closes its line, so dropping one leaves neither a stray separator nor a broken line.
std::string controlsBannerText(const BuiltScreens& screens) {
    std::string text = "\n=== Tessaranth ===\n";
    text += "WASD mover | Shift correr | Espacio saltar | Mouse mirar\n";
    text +=
        "Click izq. disparar | Click der. apuntar (con armas blancas: agarrar) | Boton del medio (mantener) agarrar "
        "objetos/cuerpos, click izq. mientras agarras = lanzar\n";
    text += "Rueda: distancia de agarre | 1-9 slots de armas";
    // These two flags are independent; with both off the line ends after the weapon slots.
    if (screens.weaponsMenu) text += " | Tab menu de armas (asignar slots)";
    if (screens.environmentPanel) text += " | N ambiente (hora, clima)";
    text += "\n";
    text += "Q tirar granada (mantener Q = cocinarla) | dispararle a un barril rojo = explota\n";
    text += "Alt salto en plancha (moviendote) | U torreta | I barricada | M bombardeo | F4 vision nocturna | F5 tipo de "
            "granada";
    if (screens.shop) text += " | O tienda (oleadas)";
    text += "\n";
    text += "V por la espalda = muerte sigilosa | V mirando al piso = pisoton\n";
    text += "F spawnear humano | Z spawnear zombie | X spawnear soldado";
    if (screens.healthPanel) text += " | G menu de salud";
    text += "\n";
    text += "V patear | E abrir/cerrar puertas | T camara lenta | Supr limpiar gore | C agacharse (corriendo: "
            "deslizarse) | Backspace reiniciar todo | F9 grabar replay\n";
    text += "F2 editor de voxels";
    if (screens.spawnMenu) text += " | B menu para spawnear tus modelos";
    text += "\n";
    // Replaced rather than dropped, since Escape pauses with or without a menu.
    text += screens.pauseMenu ? "Esc pausa y opciones\n" : "Esc pausa (Esc de nuevo o click = seguir)\n";
    text += "\n";
    return text;
}
