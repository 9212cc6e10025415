// The people's headless World with the sound engine's offline mixer, for the
// tests that listen to voices and the squad radio.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/Audio.h"
#include "people_test_support.h"

class AudioPeopleWorld : public PeopleWorld {
protected:
    void TearDown() override {
        world->setAudio(nullptr);
        PeopleWorld::TearDown();
        if (audio) audio->shutdown();
    }
    // The offline engine on the sounds of the folder, handed to the World.
    void startAudio(const std::string& folder) {
        audio = std::make_unique<Audio>();
        audio->setSoundFolders({folder});
        audio->useRandomState(random);
        testing::internal::CaptureStdout();
        const bool started = audio->init(true);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(started);
        world->setAudio(audio.get());
    }

    std::uint64_t random = 0xFEED;
    std::unique_ptr<Audio> audio;
};
