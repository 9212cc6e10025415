// The scenario protocol end to end, without a window: a test registered from a
// static initialiser in this program is selected by its flag, runs in the frame,
// asks for staged pictures that are written after the frame, closes the run and
// leaves the exit code.
#include "selftests/fake_frame_loop.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratchFolder(const char* name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ts_harness_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ScenarioHarness, RegisteredTestRunsCapturesAndClosesWithExitCodeZero) {
    ASSERT_TRUE(harnessScenariosRegistered());
    const std::filesystem::path root = scratchFolder("run");
    const std::string out = (root / "salida").string();  // missing: the run creates it
    const char* argv[] = {"tessaranth", "--harnesstest", out.c_str()};

    testing::internal::CaptureStdout();
    const fake::RunResult run = fake::runGame(3, argv, 10000);
    const std::string stdoutText = testing::internal::GetCapturedStdout();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.firstScreen, 1);
    ASSERT_EQ(run.startCalls.size(), 1u);
    EXPECT_EQ(run.startCalls[0].mapKind, 2);
    EXPECT_FALSE(run.startCalls[0].waves);
    // Fixed steps: 1.5 s is reached on the 91st frame, which still completes.
    EXPECT_EQ(run.frames, 91);
    const std::string expected = "harness: inicio menu=0\n"
                                 "captura: " + out + "/harness0_etapa.bmp\n"
                                 "captura: " + out + "/harness1_etapa.bmp\n"
                                 "harness: cuadros=91 reloj=1.500\n";
    EXPECT_EQ(stdoutText, expected);
    EXPECT_EQ(filesIn(out), (std::vector<std::string>{"harness0_etapa.bmp", "harness1_etapa.bmp"}));
    std::filesystem::remove_all(root);
}

TEST(ScenarioHarness, MenuTestRunsOverTheMainMenuWithTheMenuState) {
    const std::filesystem::path root = scratchFolder("menu");
    const std::string out = root.string();
    const char* argv[] = {"tessaranth", "--harnessmenu", out.c_str()};

    testing::internal::CaptureStdout();
    const fake::RunResult run = fake::runGame(3, argv, 10000);
    const std::string stdoutText = testing::internal::GetCapturedStdout();

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.firstScreen, 0);
    EXPECT_TRUE(run.startCalls.empty()) << "a menu test starts no map";
    EXPECT_EQ(stdoutText, "harness menu: menu=1\ncaptura: " + out + "/menu.bmp\n");
    EXPECT_EQ(run.frames, 16);  // 0.25 s is crossed on the 16th frame
    std::filesystem::remove_all(root);
}

TEST(ScenarioHarness, LostCaptureIsReportedAndFailsTheRun) {
    const std::filesystem::path root = scratchFolder("lost");
    const std::string out = root.string();
    const char* argv[] = {"tessaranth", "--harnesslostshot", out.c_str()};

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const fake::RunResult run = fake::runGame(3, argv, 10000);
    testing::internal::GetCapturedStdout();
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(run.exitCode, kCaptureFailedExitCode);
    EXPECT_EQ(stderrText, "No se pudo escribir la captura: " + out + "/no/existe/perdida.bmp\n");
    std::filesystem::remove_all(root);
}

// A script fails the run through the World: the runner prints the first reason once,
// closes the window on that frame and the run exits with 1, also over a lost capture.
TEST(ScenarioHarness, ScriptFailureClosesTheRunAndExitsWithOne) {
    const char* argv[] = {"tessaranth", "--harnesstest", "out"};
    const CommandLine cl = parseCommandLine(3, argv);
    ScenarioRunner runner(cl, {});
    World world;
    ScenarioFrameContext frame;
    frame.scenario.world = &world;
    frame.commandLine = &cl;

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runner.runGameScreen(frame)) << "no failure yet, no close";
    world.failScenario("falta el enemigo");
    world.failScenario("otra cosa");  // the first reason stays
    EXPECT_TRUE(runner.runGameScreen(frame));
    EXPECT_TRUE(runner.runGameScreen(frame)) << "a failed run keeps asking to close";
    runner.noteCapture("out/perdida.bmp", false);
    const std::string stdoutText = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(stdoutText, "prueba fallida: falta el enemigo\n");
    EXPECT_EQ(world.scenarioFailure(), "falta el enemigo");
    EXPECT_TRUE(runner.failed());
    EXPECT_EQ(runner.exitCode(), kScriptFailedExitCode);
    EXPECT_EQ(kScriptFailedExitCode, 1);

    World quiet;
    quiet.failScenario("");  // an empty reason still fails
    EXPECT_FALSE(quiet.scenarioFailure().empty());
}
