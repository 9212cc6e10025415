// A frame loop without a window that runs the scenario protocol the way the shell
// does: parse the command line, prepare the test run, open the first screen, then
// per frame take the step, empty the capture path, run the scripts, "draw" a small
// picture and write the requested capture, and stop at the loop head after a
// script asked to close. Used by harness_test.cpp and by the runner's fake game.
#pragma once

#include "app/command_line.h"
#include "app/scripts/scenario_frame.h"
#include "ui/menus/MenuState.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

bool harnessScenariosRegistered();

namespace fake {

struct RunResult {
    int exitCode = 0;
    int frames = 0;
    int firstScreen = 1;  // 0 main menu, 1 game
    std::vector<StartMapCall> startCalls;
};

// An uncompressed 24-bit BMP of a small gradient that changes with the frame; a
// path ending in "vacia.bmp" gets one flat colour, for the runner's blank check.
inline bool writeBmp(const std::string& path, int frame) {
    const bool flat = path.size() >= 9 && path.compare(path.size() - 9, 9, "vacia.bmp") == 0;
    const int width = 32;
    const int height = 18;
    const int stride = (width * 3 + 3) / 4 * 4;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::uint8_t header[54] = {'B', 'M'};
    const auto put32 = [&header](int offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) header[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(2, static_cast<std::uint32_t>(54 + stride * height));
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    header[26] = 1;
    header[28] = 24;
    put32(34, static_cast<std::uint32_t>(stride * height));
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(x * 3 + 0)] = static_cast<std::uint8_t>(flat ? 90 : x * 8);
            row[static_cast<std::size_t>(x * 3 + 1)] = static_cast<std::uint8_t>(flat ? 90 : y * 14);
            row[static_cast<std::size_t>(x * 3 + 2)] = static_cast<std::uint8_t>(flat ? 90 : frame);
        }
        ok = ok && std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    return std::fclose(file) == 0 && ok;
}

inline RunResult runGame(int argc, const char* const* argv, int maxFrames) {
    RunResult result;
    const CommandLine cl = parseCommandLine(argc, argv);
    if (cl.exportGuns || cl.audioTest) return result;
    prepareTestRun(cl);
    ScenarioRunner runner(cl);
    result.startCalls = startMapCalls(cl);
    result.firstScreen = opensMainMenuAtStart(cl) ? 0 : 1;

    FrameClock clock(0.0, true);
    MenuState menu;
    std::string capturePath;
    bool healthPanelOpen = false;
    bool environmentPanelOpen = false;
    bool spawnPanelOpen = false;
    bool close = false;
    while (!close && result.frames < maxFrames) {
        // Loop head.
        const FrameTime t = clock.tick(0.0);
        capturePath.clear();

        ScenarioFrameContext frame;
        frame.scenario.now = t.now;
        frame.scenario.dt = t.dt;
        frame.scenario.fps = 60.0f;
        frame.scenario.outDir = &cl.outDir;
        frame.scenario.capturePath = &capturePath;
        frame.scenario.healthPanelOpen = &healthPanelOpen;
        frame.scenario.environmentPanelOpen = &environmentPanelOpen;
        frame.scenario.spawnPanelOpen = &spawnPanelOpen;
        frame.commandLine = &cl;
        if (result.firstScreen == 1) {
            close = runner.runGameScreen(frame);
        } else {
            frame.scenario.menu = &menu;
            close = runner.runMenuScreen(frame);
        }

        // The frame still completes after a close request: draw, then capture.
        if (!capturePath.empty()) {
            const bool written = writeBmp(capturePath, result.frames);
            if (written) std::printf("captura: %s\n", capturePath.c_str());
            runner.noteCapture(capturePath, written);
        }
        ++result.frames;
    }
    result.exitCode = runner.exitCode();
    return result;
}

}  // namespace fake
