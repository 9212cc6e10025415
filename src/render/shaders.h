// GLSL sources of the renderer's and the post-processing stage's programs, as
// text constants without a version line (ShaderProgram::build prepends
// "#version 330 core" and the defines).
//
// The scene pair serves four programs through defines: lit, lit instanced
// ("#define INSTANCED"), shadow ("#define SHADOW") and shadow instanced.
#pragma once

namespace shaders {

// Lit family and sky (shaders_scene.cpp).
extern const char* const sceneVertex;
extern const char* const sceneFragment;
extern const char* const skyVertex;
extern const char* const skyFragment;

// Screen overlay, water surface and sight glass (shaders_passes.cpp).
extern const char* const screenVertex;
extern const char* const screenFragment;
extern const char* const waterVertex;
extern const char* const waterFragment;
extern const char* const sightVertex;
extern const char* const sightFragment;

// Post-processing: the shared full-screen vertex stage and the six fragment
// stages of PostFX (shaders_post.cpp).
extern const char* const postVertex;
extern const char* const postBrightFragment;
extern const char* const postUpsampleFragment;
extern const char* const postAoFragment;
extern const char* const postAoBlurFragment;
extern const char* const postCompositeFragment;
extern const char* const postFxaaFragment;

} // namespace shaders
