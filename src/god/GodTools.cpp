// God mode's tool table and the cinema path's arithmetic. See GodTools.h.
#include "god/GodTools.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Holds the tool table and turns cinema key-frames into camera poses. The tools form one flat
// array, and these counts are the only record of where each category begins and ends, so they must
// change together with the rows. For the camera path, yaws are unwrapped before they are stored, a
// playback position is eased into a fraction, and that fraction picks a segment and a place inside
// it for the spline. Nothing here keeps state between calls.
constexpr std::array<int, kGodCategories> kCounts{6, 6, 8, 5, 3, 7};
constexpr std::array<const char*, kGodCategories> kCategoryNames{"MANOS", "GENTE", "PODERES", "TRAMPAS", "MENTE", "ANIMALES"};

// Category after category; a category's first row is the sum of the counts before it.
constexpr GodTool kTools[] = {
    // 0 MANOS
    {"AGARRAR", "Click y arrastrá: levantás a la gente y la revoleás contra lo que quieras. Rueda: acercar / alejar."},
    {"ESTIRAR", "Primer click: una mano lo sostiene ahí. Segundo click: tirá para el otro lado hasta arrancarle algo."},
    {"COLGAR", "Click en el cuello para ahorcarlo, en un pie para colgarlo cabeza abajo. La soga va al techo si hay uno."},
    {"CLAVAR", "Click en una parte del cuerpo: queda clavada ahí (contra la pared si hay una atrás)."},
    {"ATAR", "Click en una parte del cuerpo y arrastrá la soga hasta una pared, el piso o el aire. La soga se tensa sola: atalo de varios lados y queda estirado."},
    {"MOTOSIERRA", "Mantené el click sobre un cuerpo: corta el miembro que toca, o el torso por la mitad."},
    // 1 GENTE
    {"CIVIL", "Click en el piso: aparece un civil."},
    {"ZOMBIE", "Click en el piso: aparece un zombie."},
    {"SOLDADO", "Click en el piso: aparece un soldado armado."},
    {"MULTITUD", "Click en el piso: aparecen seis civiles juntos."},
    {"LLUVIA", "Click: llueven ocho personas desde 30 metros. Revientan contra el piso."},
    {"GUERRA", "Click: un escuadrón SWAT de un lado y terroristas armados del otro. Mirá cómo se matan."},
    // 2 PODERES
    {"RAYO", "Click: cae un rayo. Los que están cerca quedan convulsionando, chamuscados y a veces prendidos fuego."},
    {"FUEGO", "Click: prende fuego a la gente, la ropa, la madera o el pasto."},
    {"HIELO", "Click: lo congela en una estatua de hielo. Revoleala y se hace añicos."},
    {"EXPLOSIÓN", "Click: explosión donde apuntás."},
    {"METEORITO", "Click: tres meteoritos caen donde apuntás."},
    {"TORNADO", "Click: nace un tornado ahí. Chupa gente, autos y escombros durante 30 segundos."},
    {"AGUJERO NEGRO", "Click: agujero negro de 5 segundos que se traga todo y lo desgarra."},
    {"LLUVIA DE SANGRE", "Click: empieza (o para) una lluvia de sangre en todo el mapa."},
    // 3 TRAMPAS
    {"TRITURADORA", "Click en el piso: tolva con rodillos. Tirale gente adentro y sale picada por la canaleta."},
    {"PINCHES", "Click en el piso: cama de pinches. El que la pisa o cae encima queda empalado."},
    {"SIERRA", "Click en el piso: sierra circular girando, de frente a la cámara. Corta lo que la toca."},
    {"MINA", "Click en el piso: mina. Se arma en 1,5 s y vuela al primero que la pisa."},
    {"BARRIL", "Click en el piso: barril explosivo."},
    // 4 MENTE
    {"MIEDO", "Click: todos los que están cerca huyen gritando de ese punto."},
    {"FURIA", "Click: se enfurecen y se matan a trompadas con el que tengan más cerca."},
    {"CALMA", "Click: se les pasa la furia."},
    // 5 ANIMALES
    {"CIERVO", "Click en el piso: un ciervo. Huye de los tiros y de las fieras."},
    {"CABALLO", "Click en el piso: un caballo ensillado."},
    {"VACA", "Click en el piso: una vaca."},
    {"OVEJA", "Click en el piso: una oveja. Los lobos van por ella."},
    {"LOBOS", "Click en el piso: tres lobos. Cazan a los animales que encuentren."},
    {"JABALÍ", "Click en el piso: un jabalí. Embiste a la gente que tenga cerca."},
    {"OSO", "Click en el piso: un oso. Va por la gente y por los animales, y los destroza a zarpazos."},
};
// Checks only the total, 6 + 6 + 8 + 5 + 3 + 7. A row moved from one category to another still
// passes, so the counts have to be adjusted by hand.
static_assert(std::size(kTools) == 35);

// Gives exactly p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents. In between, the
// curve can overshoot both values, which is why cinemaPose clamps pitch and field of view.
float catmullRom(float p0, float p1, float p2, float p3, float t) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t * t);
}

}  // namespace

int godToolCount(int category) {
    if (category < 0 || category >= kGodCategories) return 0;
    return kCounts[size_t(category)];
}

std::span<const GodTool> godTools(int category) {
    if (category < 0 || category >= kGodCategories) return {};
    int first = 0;
    // For category 3 this adds 6 + 6 + 8, so its five rows start at index 20.
    for (int c = 0; c < category; ++c) first += kCounts[size_t(c)];
    return std::span<const GodTool>(kTools).subspan(size_t(first), size_t(kCounts[size_t(category)]));
}

const char* godCategoryName(int category) {
    if (category < 0 || category >= kGodCategories) return "";
    return kCategoryNames[size_t(category)];
}

// Starts and stops softly with a linear middle, and mirrors itself around the centre: 0.075 gives
// 0.01875, 0.5 gives 0.5 and 0.925 gives 0.98125. u must be in 0..1, because the end pieces are
// parabolas that turn back outside it.
float cinemaEase(float u) {
    float s = 0.0f;
    if (u < 0.15f) {
        s = u * u / 0.3f;
    } else if (u > 0.85f) {
        s = 1.0f - (1.0f - u) * (1.0f - u) / 0.3f;
    } else {
        s = (u - 0.075f) / 0.85f;
    }
    return std::clamp(s, 0.0f, 1.0f);
}

// Shifts yaw by whole turns until it is within half a turn of previous, so the result may leave
// -pi..pi. For example, -3.0 after 3.0 becomes 3.28318, and the spline turns 0.28 rad instead of
// 6.
float unwrapYawToward(float yaw, float previous) {
    while (yaw - previous > 3.14159f) yaw -= 6.28318f;
    while (yaw - previous < -3.14159f) yaw += 6.28318f;
    return yaw;
}

CinemaKeyframe cinemaPose(const std::vector<CinemaKeyframe>& keys, float s) {
    const int n = int(keys.size());
    if (n == 0) return CinemaKeyframe{};
    if (n == 1) return keys[0];
    const float x = s * float(n - 1);
    // The cap at n - 2 keeps i + 1 valid at the end: with four keys, s = 1 gives x = 3, i = 2 and
    // t = 1, which is the last key. s must not be negative.
    const int i = std::min(int(x), n - 2);
    const float t = x - float(i);
    // At either end of the path the missing neighbour is replaced by the end key itself.
    const CinemaKeyframe& k0 = keys[size_t(std::max(i - 1, 0))];
    const CinemaKeyframe& k1 = keys[size_t(i)];
    const CinemaKeyframe& k2 = keys[size_t(i + 1)];
    const CinemaKeyframe& k3 = keys[size_t(std::min(i + 2, n - 1))];
    CinemaKeyframe out;
    for (int c = 0; c < 3; ++c) out.position[c] = catmullRom(k0.position[c], k1.position[c], k2.position[c], k3.position[c], t);
    out.yaw = catmullRom(k0.yaw, k1.yaw, k2.yaw, k3.yaw, t);
    // Yaw has no clamp because unwrapped values may grow past a full turn; pitch stops short of
    // straight up or down.
    out.pitch = std::clamp(catmullRom(k0.pitch, k1.pitch, k2.pitch, k3.pitch, t), -1.5f, 1.5f);
    out.fov = std::clamp(catmullRom(k0.fov, k1.fov, k2.fov, k3.fov, t), 15.0f, 110.0f);
    return out;
}
