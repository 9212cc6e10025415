// GLSL sources of the renderer's and the post-processing stage's programs, as
// text constants without a version line (ShaderProgram::build prepends
// "#version 330 core" and the defines).
//
// The scene pair serves four programs through defines: lit, lit instanced
// ("#define INSTANCED"), shadow ("#define SHADOW") and shadow instanced.
#pragma once

namespace shaders {

// GLSL the lit fragment programs share (the scene's and the water's): value
// noise and the four-tap shadow lookup. Spliced into their sources after the
// varying `vLight` and the uniforms `uShadowTexel` and `uShadowMap` are declared.
inline constexpr char kGlslNoiseAndShadow[] = R"GLSL(
float hash21(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float vnoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash21(i);
    float b = hash21(i + vec2(1.0, 0.0));
    float c = hash21(i + vec2(0.0, 1.0));
    float d = hash21(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

// Four depth-compare taps, each itself a 2x2 blend through linear filtering.
// NO_SHADOW_MAP builds the programs of frames without a shadow pass: an empty
// map gives 1 everywhere, so the taps are skipped rather than sampled.
float shadowFactor() {
#ifdef NO_SHADOW_MAP
    return 1.0;
#endif
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float t = uShadowTexel;
    float ref = p.z - 0.0008;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), ref));
    s += texture(uShadowMap, vec3(p.xy + vec2(t, t), ref));
    return s * 0.25;
}
)GLSL";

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
