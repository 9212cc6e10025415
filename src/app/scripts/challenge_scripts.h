// Inline scripts of the challenges and the voxel editor (rows in
// inline_scripts.cpp): "--challengetest" walks to the challenges screen with
// preset statistics, switches on four modifiers and a skin and plays a few
// sniper kills under them; "--editortest" opens the voxel editor from the game,
// steps through its panels, saves and reads back the model and tests it in the game.
#pragma once

#include <string>

#include "app/scripts/scenario_frame.h"

struct App;
class StatsStore;
class VoxelEditor;

bool challengeScript(ScenarioFrameContext& frame);
bool editorScript(ScenarioFrameContext& frame);

// "--challengetest"'s counters, given to the store before the first frame, and
// the "desafio_" entries of the challenges they complete.
void presetChallengeCounters(StatsStore& stats);

// Whether a run records statistics, and where: every ordinary run records into
// the World's own file; a test run records only for the runs that read them,
// each into its own file in the output folder, so a test never touches the
// player's statistics. `file` is empty when the World's own file stays.
struct RunStatistics {
    bool enabled = false;
    std::string file;
};
RunStatistics runStatistics(const CommandLine& cl);

// "--challengetest"'s part on the main menu: the challenges screen and its
// picture, then the chosen modifiers and skin applied and the empty map started.
void challengeTestMenuFrame(App& app, double now, float dt);

// "--editortest"'s part on the editor screen, after the editor's UI: pictures
// of its panels, then the model's save-and-read check; sets `test` once the
// check is done, as the editor's own test button does.
void editorTestEditorFrame(VoxelEditor& editor, std::string& capturePath, const std::string& outDir, double now,
                           float dt, bool& test);

// The model written to `path` and read back: "OK" when both succeed and the
// voxels, the name and the physics flag come back the same; the voxel count is
// that of the model read back (0 when it could not be read).
struct ModelRoundTrip {
    bool ok = false;
    int voxels = 0;
};
struct PropAsset;
ModelRoundTrip checkModelRoundTrip(const PropAsset& model, const std::string& path);
