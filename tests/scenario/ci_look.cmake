# The look of a scenario run, shared by ts_add_scenario (tests/CMakeLists.txt) and
# tools/frame_timing.sh: a small window (full-window passes cost per pixel on the
# software rasteriser), a window without multisampling (a multisampled one costs a
# third of a second to open there) and no shadows, ambient occlusion or bloom.
set(TS_SCENARIO_WINDOW 320x180)
set(TS_SCENARIO_SAMPLES 0)
set(TS_SCENARIO_CI_SETTINGS "shadows=0" "ssao=0" "bloom=0")
