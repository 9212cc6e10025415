// Every line the game speaks, in one table: the line name the code passes to
// `World::speak`, `World::squadRadio`, `World::announce` and the cries, which
// voices can say it, and the Spanish text the recording speaks.
//
// A recording is looked up as voice + "_" + line (assets/sounds/vo/). The
// voices: people other than squad members speak with npc0 .. npc5, squad
// members with swat1 .. swat3, the squad's radio with swat, the announcer with
// announcer, the drone mission's base with radio (a line name may have a row per
// voice family, each with its own text). tools/make_sounds.sh reads this table (the rows below, one per
// line, exactly in this form) and speaks every (voice, line) pair it lists, so
// the phrase set always covers what the code can say.
//
// Code names a line through `voiceLine("name")`, which is checked while
// compiling: a name missing from the table does not build.
#pragma once

#include <cstdint>
#include <string_view>

// Who can say a line (bits).
enum VoiceFamily : uint8_t {
    kVoiceNpc = 1,        // npc0 .. npc5: civilians, criminals, hostages, city people
    kVoiceSquad = 2,      // swat1 .. swat3: the squad members themselves
    kVoiceRadio = 4,      // swat: the squad's radio voice
    kVoiceAnnouncer = 8,  // announcer
    kVoiceDroneRadio = 16,  // radio: the drone mission's base
};

struct VoiceLine {
    std::string_view line;
    uint8_t voices;
    std::string_view text;  // Spanish, as spoken
};

// clang-format off
inline constexpr VoiceLine kVoiceLines[] = {
    // Cries spoken by a person's own voice (the cry kinds with a phrase).
    {"scream", kVoiceNpc | kVoiceSquad, "¡Aaaaaaah!"},
    {"moan", kVoiceNpc | kVoiceSquad, "Aaay... mmmh..."},
    {"death", kVoiceNpc | kVoiceSquad, "Aaagh..."},
    // What anybody may say.
    {"hit", kVoiceNpc | kVoiceSquad, "¡Me dieron!"},
    {"choke", kVoiceNpc | kVoiceSquad, "¡Agh... no puedo respirar!"},
    {"beg", kVoiceNpc | kVoiceSquad, "¡Por favor, no me mates!"},
    // Civilians, criminals and hostages.
    {"alert", kVoiceNpc, "¡Eh! ¿Quién anda ahí?"},
    {"rage", kVoiceNpc, "¡Te voy a matar!"},
    {"panic", kVoiceNpc, "¡No, no, no!"},
    {"taunt", kVoiceNpc, "¡Ven aquí, cobarde!"},
    {"help", kVoiceNpc, "¡Ayuda! ¡Socorro!"},
    {"surrender", kVoiceNpc, "¡Me rindo, me rindo!"},
    {"arrested", kVoiceNpc, "Está bien, está bien, me entrego."},
    {"thanks", kVoiceNpc, "¡Gracias, gracias!"},
    {"robot", kVoiceNpc, "¡Un robot gigante!"},
    {"order", kVoiceNpc, "Un café, por favor."},
    {"sell", kVoiceNpc, "¡Comida caliente, barata!"},
    {"served", kVoiceNpc, "¡Aquí tiene, buen provecho!"},
    {"chat", kVoiceNpc, "¿Viste el partido de ayer?"},
    {"chatb", kVoiceNpc, "Qué calor hace hoy."},
    {"chatc", kVoiceNpc, "Bueno, nos vemos luego."},
    // Squad members.
    {"down", kVoiceSquad | kVoiceRadio, "¡Hombre caído!"},
    {"mandown", kVoiceSquad, "¡Tenemos un herido!"},
    {"contact", kVoiceSquad, "¡Contacto!"},
    {"clear", kVoiceSquad, "¡Despejado!"},
    {"drop", kVoiceSquad | kVoiceRadio, "¡Suelta el arma!"},
    {"ground", kVoiceSquad | kVoiceRadio, "¡Al suelo!"},
    {"cuffing", kVoiceSquad, "Lo estoy esposando."},
    {"hostage", kVoiceSquad, "¡Rehén asegurado!"},
    {"reloading", kVoiceSquad, "¡Recargando!"},
    {"copy", kVoiceSquad, "Entendido."},
    {"holding", kVoiceSquad, "Mantengo la posición."},
    {"moving", kVoiceSquad, "¡En movimiento!"},
    // The squad's radio.
    {"police", kVoiceRadio, "¡Policía! ¡No se mueva!"},
    {"safe", kVoiceRadio, "¡Rehén a salvo!"},
    {"arrest", kVoiceRadio, "¡Al suelo, estás detenido!"},
    {"hands", kVoiceRadio, "¡Manos arriba!"},
    {"follow", kVoiceRadio, "¡Síganme!"},
    {"hold", kVoiceRadio, "¡Mantengan la posición!"},
    {"clearroom", kVoiceRadio, "¡Despejen la habitación!"},
    {"flash", kVoiceRadio, "¡Granada cegadora!"},
    // The announcer.
    {"headshot", kVoiceAnnouncer, "¡Tiro a la cabeza!"},
    {"double", kVoiceAnnouncer, "¡Doble baja!"},
    {"triple", kVoiceAnnouncer, "¡Triple baja!"},
    {"multi", kVoiceAnnouncer, "¡Multibaja!"},
    {"massacre", kVoiceAnnouncer, "¡Masacre!"},
    {"rampage", kVoiceAnnouncer, "¡Carnicería!"},
    {"unstoppable", kVoiceAnnouncer, "¡Imparable!"},
    {"godlike", kVoiceAnnouncer, "¡Apocalipsis!"},
    {"juggernaut", kVoiceAnnouncer, "¡Llega el coloso!"},
    {"wave", kVoiceAnnouncer, "¡Nueva oleada!"},
    {"tornado", kVoiceAnnouncer, "¡Tornado!"},
    {"gunship", kVoiceAnnouncer, "¡Helicóptero enemigo!"},
    // The drone mission's base on the radio.
    {"start", kVoiceDroneRadio, "Aquí base. Dron en posición, tiene autorización para atacar."},
    {"fuel", kVoiceDroneRadio, "Atención, combustible bajo."},
    {"rifle", kVoiceDroneRadio, "Misil en camino."},
    {"bomb", kVoiceDroneRadio, "Bomba fuera."},
    {"hit", kVoiceDroneRadio, "Impacto confirmado."},
    {"multi", kVoiceDroneRadio, "Múltiples bajas confirmadas."},
    {"civ", kVoiceDroneRadio, "¡Alto el fuego! Hay bajas civiles."},
    {"runners", kVoiceDroneRadio, "Tenemos corredores, se dispersan."},
    {"launch", kVoiceDroneRadio, "¡Lanzamiento detectado! ¡Misil en el aire!"},
    {"evaded", kVoiceDroneRadio, "Misil esquivado."},
    {"damage", kVoiceDroneRadio, "¡Nos dieron! Daños en el dron."},
    {"down", kVoiceDroneRadio, "Perdimos el dron."},
    {"win", kVoiceDroneRadio, "Objetivos eliminados. Buen trabajo, regrese a la base."},
    {"abort", kVoiceDroneRadio, "Misión abortada. Regrese a la base."},
};
// clang-format on

// Whether the table has the line.
constexpr bool isVoiceLine(std::string_view name) {
    for (const VoiceLine& row : kVoiceLines)
        if (row.line == name) return true;
    return false;
}

// A line name checked against the table while compiling.
consteval const char* voiceLine(const char* name) {
    if (!isVoiceLine(name)) throw "not a line of kVoiceLines";
    return name;
}
