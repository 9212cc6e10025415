// Nothing of its own: the target this file belongs to makes the precompiled
// header the test programs and benchmarks of the sanitizer tree compile with,
// at their optimisation level (see CMakeLists.txt).
