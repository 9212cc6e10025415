// The challenge, mutator and weapon-skin tables. See Challenges.h.
#include "steam/Challenges.h"

#include <array>

#include "app/localization.h"
#include "player/body/WeaponLooks.h"
#include "world/KillRules.h"

namespace {

// Turns a mutator's index into its bit in a mask: mut(5) is 1 << 5 = 32. The index is also the
// position in the name and description tables below.
constexpr int32_t mut(int bit) { return int32_t(1) << bit; }

// id, title, description, statistic, goal, mutators, skin.
constexpr std::array<ChallengeRow, kChallengeCount> kChallenges = {{
    {"primera_sangre", "Primera sangre", "Consegui tu primera baja.", "bajas", 1, 0, 3},
    {"cazacabezas", "Cazador de cabezas", "25 headshots.", "headshots", 25, 0, 1},
    {"verdugo", "Verdugo", "Decapita a 10 enemigos.", "decapitaciones", 10, mut(0), 0},
    {"samurai", "Samurai", "20 bajas con la katana.", "bajas_katana", 20, 0, 4},
    {"piromano", "Piromano", "Quema vivos a 10 enemigos.", "quemados", 10, mut(5), 0},
    {"demolicion", "Demolicion", "Vuela en pedazos a 15 enemigos.", "volados", 15, mut(2), 0},
    {"masacre", "Masacre", "Racha de 5 bajas.", "racha_max", 5, mut(6), 0},
    {"apocalipsis", "Apocalipsis", "Racha de 15 bajas.", "racha_max", 15, mut(3), 0},
    {"globo_pus", "Globo de pus", "Revienta a 5 zombies gordos.", "reventados", 5, 0, 5},
    {"ley_orden", "Ley y orden", "Arresta a 10 sospechosos.", "arrestos", 10, 0, 2},
    {"heroe", "Heroe", "Pone a salvo a 5 rehenes.", "rehenes", 5, mut(4), 0},
    {"superviviente", "Superviviente", "Llega a la oleada 5.", "oleada_max", 5, mut(1), 0},
    {"elite", "Elite", "Completa 3 redadas SWAT.", "redadas_completadas", 3, 0, 6},
    {"carnicero", "Carnicero", "100 bajas.", "bajas", 100, mut(7), 0},
    {"karateka", "Karateka", "Mata a 10 enemigos a las patadas.", "patadas_mortales", 10, mut(8), 0},
    {"mar_sangre", "Mar de sangre", "Derrama 200 litros de sangre.", "sangre_litros", 200, 0, 0},
    {"maraton", "Maraton", "Camina 5 km.", "distancia", 5000, 0, 0},
    {"genocida", "Leyenda del gore", "1000 bajas.", "bajas", 1000, 0, 0},
    {"demoledor", "Demoledor", "Sepulta a 10 enemigos bajo escombros.", "aplastados_escombros", 10, mut(9), 0},
    {"conductor", "Conductor salvaje", "Atropella a 25 personas.", "atropellados", 25, mut(10), 0},
    {"pirotecnia", "Pirotecnia", "Vola 5 autos.", "autos_volados", 5, 0, 7},
    {"clavador", "Clavador", "Clava a 10 enemigos con la ballesta.", "clavados", 10, 0, 8},
    {"noche_larga", "La noche mas larga", "Sobrevivi una noche en el bosque.", "noches_sobrevividas", 1, mut(11), 0},
    {"gladiador", "Gladiador", "Llega a la oleada 6 de la arena gore.", "arena_oleada_max", 6, 0, 9},
    {"atraco", "Atraco frustrado", "Completa el asalto al banco.", "bancos_completados", 1, 0, 0},
    {"cocina", "Cocina cerrada", "Completa el laboratorio de drogas.", "laboratorios_completados", 1, 0, 0},
    {"artillero", "Artillero", "Pedi 20 bombardeos.", "bombardeos", 20, 0, 0},
    {"malabarista", "Malabarista", "15 bajas con cuchillos arrojadizos.", "cuchillazos", 15, 0, 0},
    {"sangriento", "Sangriento", "Llega al rango de estilo SSS.", "estilo_rango_max", 6, 0, 0},
    {"evacuado", "Evacuado", "Subite al helicoptero en la evacuacion.", "evacuaciones", 1, 0, 0},
    {"matagigantes", "Matagigantes", "Mata a 3 Juggernauts.", "juggernauts", 3, 0, 10},
    {"ingeniero", "Ingeniero", "Planta 15 torretas.", "torretas", 15, 0, 0},
    {"ballet_balas", "Ballet de balas", "10 bajas volando en el salto lateral.", "bajas_en_el_aire", 10, 0, 0},
    {"aplastacraneos", "Aplastacraneos", "20 pisotones.", "pisotones", 20, 0, 0},
    {"antiaereo", "Antiaereo", "Derriba un helicoptero enemigo.", "helicopteros", 1, 0, 0},
    {"piromano_urbano", "Piromano urbano", "Vola la estacion de servicio entera.", "estaciones_voladas", 1, 0, 0},
    {"perforador", "Perforador", "25 bajas con el railgun.", "bajas_railgun", 25, 0, 11},
    {"enemigo_publico", "Enemigo publico", "Llega a 5 estrellas de busqueda en la ciudad.", "busqueda_max", 5, 0, 0},
    {"diluvio", "Diluvio", "Derrama 500 litros de sangre.", "sangre_litros", 500, mut(13), 0},
    {"cazamonstruos", "Cazamonstruos", "Mata una Abominacion.", "abominaciones", 1, 0, 0},
    {"fantasma", "Fantasma", "10 muertes sigilosas (V por la espalda).", "sigilosas", 10, 0, 0},
    {"alta_medica", "Alta medica", "Llega a la oleada 5 del hospital.", "hospital_oleada_max", 5, 0, 0},
    {"fin_del_mundo", "Fin del mundo", "Sobrevivi a 3 catastrofes (tornado, terremoto o meteoritos).", "catastrofes", 3,
     mut(12), 0},
    {"ojo_cielo", "Ojo en el cielo", "Completa una mision del dron.", "dron_misiones", 1, 0, 0},
    {"manos_limpias", "Manos limpias", "Completa 3 misiones del dron sin matar civiles.", "dron_sin_civiles", 3, 0, 0},
    {"senuelo", "Senuelo", "Esquiva 5 misiles con las bengalas del dron.", "dron_esquivados", 5, 0, 0},
}};

// The position is the mutator's bit number, so entry 5 names what mut(5) unlocks. Inserting or
// reordering entries would give the existing rewards other names; a new mutator belongs at the
// end, with its description at the same place.
constexpr std::array<const char*, kMutatorCount> kMutatorNames = {
    "Cabezones",           "Gravedad lunar",   "Todo explota",          "Sangre arcoiris", "Un tiro, una muerte",
    "Explosiones gigantes", "Camara lenta al matar", "Sangre infinita", "Patada de mula",  "Edificios de carton",
    "Autos kamikaze",      "Muertos flotantes", "Catastrofes",          "Lluvia de sangre",
};

// Parallel to kMutatorNames: both are read with the same index.
constexpr std::array<const char*, kMutatorCount> kMutatorDescriptions = {
    "Todos con la cabeza el doble de grande.",
    "La gravedad baja a un cuarto: todo vuela.",
    "Cada enemigo que matas explota.",
    "La sangre sale de todos los colores.",
    "Cualquier golpe tuyo mata.",
    "Tus explosiones son mucho mas grandes.",
    "Cada baja pone el mundo en camara lenta un instante.",
    "El triple de sangre.",
    "Tus patadas mandan a volar a cualquiera.",
    "Las construcciones aguantan la mitad: todo se viene abajo.",
    "Los autos explotan cuando chocan fuerte.",
    "Los cadaveres se elevan despacio hacia el cielo.",
    "Cada tanto: tornado, terremoto, lluvia de meteoritos o helicoptero de ataque.",
    "Afuera siempre llueve sangre y se forman charcos.",
};

// Copies four fields of each full row at compile time, keeping the order. Row i here therefore
// always describes the same challenge as kChallenges[i], which challengeRow uses to go back from
// one to the other.
constexpr std::array<Challenge, kChallengeCount> checkedRows() {
    std::array<Challenge, kChallengeCount> rows{};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = Challenge{kChallenges[i].id, kChallenges[i].title, kChallenges[i].statKey, kChallenges[i].goal};
    return rows;
}
// Its addresses last for the whole run and serve as identity: challengeRow recognises a row of
// this array by where it lies.
constexpr std::array<Challenge, kChallengeCount> kCheckedRows = checkedRows();

}  // namespace

// Both spans look at static tables, so callers may keep them, and pointers to their rows, for as
// long as the program runs.
std::span<const ChallengeRow> challengeRows() { return kChallenges; }
std::span<const Challenge> challenges() { return kCheckedRows; }

// The same rows as challengeRows, as a pointer and a count for callers that walk a plain array.
const ChallengeRow* challengeTable(int& count) {
    count = kChallengeCount;
    return kChallenges.data();
}

// Finds the full row of a short one, by address when it can and by id otherwise.
const ChallengeRow* challengeRow(const Challenge& challenge) {
    // A reference into kCheckedRows gives its index by subtraction: the third row lies 2 past the
    // start, so the answer is kChallenges[2], "verdugo".
    if (&challenge >= kCheckedRows.data() && &challenge < kCheckedRows.data() + kCheckedRows.size())
        return &kChallenges[size_t(&challenge - kCheckedRows.data())];
    // A copied or separately built Challenge lies outside the array, so it is looked up by id.
    for (const ChallengeRow& row : kChallenges)
        if (row.id == challenge.id) return &row;
    // An id the table does not have gives null, which the caller must check for.
    return nullptr;
}

// Progress is the statistic itself, not a separate counter, so challenges can share one: "bajas"
// feeds goals of 1, 100 and 1000. The figure is not capped at the goal and is in the statistic's
// own unit.
double challengeProgress(const StatsStore& stats, const ChallengeRow& challenge) {
    return stats.get(challenge.statKey);
}

// Reaching the goal exactly is enough: 25 headshots complete "cazacabezas". The answer is worked
// out from the statistics on each call, so no completed flag has to be kept in step with them.
bool challengeComplete(const StatsStore& stats, const ChallengeRow& challenge) {
    return challengeProgress(stats, challenge) >= challenge.goal;
}

std::string achievementId(const ChallengeRow& challenge) { return achievementId(challenge.id); }

// Both ends are checked while the index is still signed, since -1 turned into size_t would be a
// huge position. Outside the range the result is an empty text, not null. The translation is
// looked up on each call.
const char* mutatorName(int i) { return i >= 0 && i < kMutatorCount ? tr(kMutatorNames[size_t(i)]) : ""; }

const char* mutatorDescription(int i) {
    return i >= 0 && i < kMutatorCount ? tr(kMutatorDescriptions[size_t(i)]) : "";
}

// One unsigned comparison covers both ends: -1 becomes 4294967295 and fails. Unlike kMutatorCount,
// kWeaponSkinLast is itself a valid index, hence <=.
const char* weaponSkinName(int i) {
    return unsigned(i) <= unsigned(kWeaponSkinLast) ? tr(kWeaponFinishNames[size_t(i)]) : "";
}

// Null means the challenge has no reward; an empty text means it has one whose number has no name
// here. Callers need to tell the two apart. The mutator is looked at first, so a row with both
// rewards would show the mutator's name.
const char* challengeRewardName(const ChallengeRow& challenge) {
    if (challenge.mutatorBits != 0) {
        for (int i = 0; i < kMutatorCount; ++i)
            if (challenge.mutatorBits == mut(i)) return mutatorName(i);
    }
    if (challenge.weaponSkin == 0) return nullptr;
    // The upper end is tested here before weaponSkinName is asked.
    if (challenge.weaponSkin > kWeaponSkinLast) return "";
    return weaponSkinName(challenge.weaponSkin);
}

// Built afresh from the statistics on each call. With "verdugo" (bit 0) and "piromano" (bit 5)
// complete, the mask is 1 | 32 = 33.
int32_t unlockedMutators(const StatsStore& stats) {
    int32_t mask = 0;
    for (const ChallengeRow& c : kChallenges)
        if (c.mutatorBits != 0 && challengeComplete(stats, c)) mask |= c.mutatorBits;
    return mask;
}

uint32_t unlockedWeaponSkins(const StatsStore& stats) {
    // Bit 0 is set from the start: in the table a skin of 0 means "no reward", so no challenge
    // could ever unlock it.
    uint32_t mask = 1u;
    for (const ChallengeRow& c : kChallenges)
        if (c.weaponSkin != 0 && challengeComplete(stats, c)) mask |= 1u << unsigned(c.weaponSkin);
    return mask;
}
