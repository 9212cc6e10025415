// The "--audiotest" tool: plays a fixed sequence of sounds on an offline
// engine and prints the loudness after each step, so a developer can hear,
// without speakers, that shots, echo, phrases, 3-D steps, loops and fades work.
#include "audio/audio_test_tool.h"

#include "audio/Audio.h"

#include <cstdio>

float printLoudness(Audio& audio, const char* label) {
    const float level = audio.measureRms(0.4f);
    std::printf("%-34s rms=%.4f %s\n", label, level, level > 0.001f ? "OK" : "SILENCIO");
    return level;
}

int runAudioTest() {
    Audio audio;
    audio.init(true);
    audio.setVolumes(1.0f, 1.0f, 1.0f, 0.6f);
    auto advance = [&audio](float seconds) { audio.measureRms(seconds); };

    printLoudness(audio, "silencio de base");

    audio.play(Sfx::pistol_shot, std::nullopt, 1.0f, 0.08f, 1.0f);
    printLoudness(audio, "disparo (sin eco)");

    audio.setEcho(0.3f, 0.14f);
    audio.play(Sfx::rifle_shot, std::nullopt, 1.0f, 0.08f, 1.0f);
    printLoudness(audio, "disparo (con eco)");

    advance(0.2f);
    printLoudness(audio, "cola del eco (sin sonido nuevo)");

    audio.playPhrase("npc0", "scream", std::nullopt, 1.0f);
    printLoudness(audio, "grito (voz npc0)");

    audio.play(Sfx::step_grass, glm::vec3(3.0f, 0.0f, 0.0f), 1.0f, 0.08f, 1.0f);
    printLoudness(audio, "paso en 3D");

    audio.setEcho(0.0f, 0.0f);
    advance(1.5f);
    audio.setLoop(Sfx::amb_rain, true, 0.8f, 1.0f);
    printLoudness(audio, "lluvia (loop)");

    audio.setLoop(Sfx::amb_rain, false, 0.8f, 1.0f);
    advance(0.5f);
    const int handle = audio.playTracked(Sfx::agony_scream, glm::vec3(2.0f, 0.0f, 0.0f), 1.0f,
                                         0.0f, 1.0f, false);
    advance(1.0f);
    printLoudness(audio, "grito de agonia (a 1 s)");

    audio.fadeOutTracked(handle, 0.12f);
    advance(0.3f);
    audio.reapFinished();
    printLoudness(audio, "grito cortado (se levanto)");

    std::printf("manija liberada: %s\n", audio.isPlaying(handle) ? "NO" : "si");
    std::fflush(stdout);
    audio.shutdown();
    return 0;
}
