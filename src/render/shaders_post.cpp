// GLSL of the post-processing chain: the shared full-screen triangle and the six
// fragment stages (bright pass and downsample, tent upsample, ambient occlusion,
// its blur, the composite with grading, filters and night vision, and FXAA).
//
// Every stage reads "vUV" and writes "oColor". The composite stores the luma in
// alpha so FXAA needs no second luminance pass. The composite is built twice, the
// second time with NIGHT_VISION defined: a software rasteriser runs both sides of
// a branch, and the goggles' image would otherwise double the cost of every frame.
#include "render/shaders.h"

namespace shaders {

// One triangle over the whole target, from the vertex index alone.
const char* const postVertex = R"GLSL(
out vec2 vUV;
void main() {
    int k = gl_VertexID;
    vec2 p = vec2(k == 1 ? 2.0 : 0.0, k == 2 ? 2.0 : 0.0);
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

// ---------------------------------------------------------------------------
// Bloom
// ---------------------------------------------------------------------------

// Four bilinear taps; on the first level a soft-knee threshold keeps only what is
// brighter than white, without a hard edge where it starts.
const char* const postBrightFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uTexel;
uniform float uThreshold;
uniform int uFirst;
void main() {
    vec3 c = texture(uSrc, vUV + uTexel * vec2(-1.0, -1.0)).rgb;
    c += texture(uSrc, vUV + uTexel * vec2(1.0, -1.0)).rgb;
    c += texture(uSrc, vUV + uTexel * vec2(-1.0, 1.0)).rgb;
    c += texture(uSrc, vUV + uTexel * vec2(1.0, 1.0)).rgb;
    c *= 0.25;
    if (uFirst == 1) {
        float l = max(c.r, max(c.g, c.b));
        const float knee = 0.35;
        float s = clamp(l - uThreshold + knee, 0.0, 2.0 * knee);
        s = s * s / (4.0 * knee);
        c *= max(s, l - uThreshold) / max(l, 1e-4);
    }
    oColor = vec4(c, 1.0);
}
)GLSL";

// 3 x 3 tent, added onto the next larger level by the blend state.
const char* const postUpsampleFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uTexel;
void main() {
    vec2 t = uTexel;
    vec3 c = texture(uSrc, vUV).rgb * 4.0;
    c += (texture(uSrc, vUV + vec2(t.x, 0.0)).rgb + texture(uSrc, vUV - vec2(t.x, 0.0)).rgb
        + texture(uSrc, vUV + vec2(0.0, t.y)).rgb + texture(uSrc, vUV - vec2(0.0, t.y)).rgb) * 2.0;
    c += texture(uSrc, vUV + vec2(t.x, t.y)).rgb + texture(uSrc, vUV + vec2(-t.x, t.y)).rgb
       + texture(uSrc, vUV + vec2(t.x, -t.y)).rgb + texture(uSrc, vUV + vec2(-t.x, -t.y)).rgb;
    oColor = vec4(c / 16.0, 1.0);
}
)GLSL";

// ---------------------------------------------------------------------------
// Ambient occlusion
// ---------------------------------------------------------------------------

// Twelve samples in a rotated hemisphere of 0.55 m around the view-space normal.
const char* const postAoFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uDepth;
uniform mat4 uProj;
uniform mat4 uInvProj;
uniform vec2 uTexel;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

vec3 viewPos(vec2 uv) {
    float z = texture(uDepth, uv).r;
    vec4 v = uInvProj * vec4(uv * 2.0 - 1.0, z * 2.0 - 1.0, 1.0);
    return v.xyz / v.w;
}

void main() {
    vec3 P = viewPos(vUV);
    // The sky, and the weapon in hand, are not occluded.
    if (-P.z > 120.0 || -P.z < 0.6) {
        oColor = vec4(1.0);
        return;
    }
    vec3 N = normalize(cross(viewPos(vUV + vec2(2.0 * uTexel.x, 0.0)) - P, viewPos(vUV + vec2(0.0, 2.0 * uTexel.y)) - P));
    float rnd = hash(gl_FragCoord.xy) * 6.2831;
    vec3 T = normalize(cross(N, abs(N.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
    vec3 B = cross(N, T);
    vec3 T2 = T * cos(rnd) + B * sin(rnd);
    vec3 B2 = -T * sin(rnd) + B * cos(rnd);

    float occ = 0.0;
    for (int i = 0; i < 12; ++i) {
        float fi = float(i);
        float a = fi * 2.39996;
        float z = fract(fi * 0.618 + 0.13);
        float r = sqrt(1.0 - z * z);
        float sc = mix(0.15, 1.0, (fi + 1.0) / 12.0);
        vec3 d = (T2 * cos(a) * r + B2 * sin(a) * r + N * (z * 0.9 + 0.1)) * 0.55 * sc * sc;
        vec3 S = P + d;
        vec4 q = uProj * vec4(S, 1.0);
        float sz = viewPos(q.xy / q.w * 0.5 + 0.5).z;
        float range = smoothstep(0.0, 1.0, 0.55 / max(abs(P.z - sz), 1e-3));
        occ += (sz >= S.z + 0.03 ? 1.0 : 0.0) * range;
    }
    oColor = vec4(vec3(clamp(1.0 - occ / 12.0 * 1.3, 0.0, 1.0)), 1.0);
}
)GLSL";

// 4 x 4 box that hides the per-pixel rotation of the samples.
const char* const postAoBlurFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uTexel;
void main() {
    float s = 0.0;
    for (int y = -2; y <= 1; ++y)
        for (int x = -2; x <= 1; ++x) s += texture(uSrc, vUV + (vec2(x, y) + 0.5) * uTexel).r;
    oColor = vec4(vec3(s / 16.0), 1.0);
}
)GLSL";

// ---------------------------------------------------------------------------
// Composite
// ---------------------------------------------------------------------------

const char* const postCompositeFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform sampler2D uAO;
uniform float uAOOn;
uniform float uBloomStr;
uniform float uExposure;
uniform float uContrast;
uniform float uSat;
uniform vec3 uTint;
uniform float uVignette;
uniform float uHurt;
uniform float uLow;
uniform float uTime;
uniform int uFilter;
uniform float uGrain;
uniform float uNvg;
uniform vec2 uRes;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

#ifdef NIGHT_VISION
// Two white-phosphor tubes: a pale-blue image inside two overlapping circles.
vec3 nightVision(vec2 uv) {
    float asp = uRes.x / uRes.y;
    vec2 p = (uv - 0.5) * vec2(asp, 1.0);
    float R = 0.49 * smoothstep(0.0, 1.0, uNvg);
    float sep = clamp(asp * 0.5 - 0.51, 0.12, 0.42);
    float d = min(length(p - vec2(-sep, 0.0)), length(p - vec2(sep, 0.0))) / max(R, 1e-3);
    if (d >= 1.0) return vec3(0.0);

    // Barrel distortion, and blur toward the tube's rim.
    vec2 suv = 0.5 + p * (0.92 + 0.10 * dot(p, p)) / vec2(asp, 1.0);
    float rim = smoothstep(0.55, 1.0, d);
    vec2 o = (1.2 + 7.0 * rim) / uRes;
    vec3 c = 0.4 * texture(uScene, suv).rgb
           + 0.15 * (texture(uScene, suv + vec2(o.x, o.y)).rgb + texture(uScene, suv + vec2(-o.x, o.y)).rgb
                   + texture(uScene, suv + vec2(o.x, -o.y)).rgb + texture(uScene, suv + vec2(-o.x, -o.y)).rgb);
    if (uAOOn > 0.5) c *= mix(0.5, 1.0, texture(uAO, suv).r);

    // Intensity only, more sensitive to red than to blue; lights glare.
    const vec3 SENS = vec3(0.50, 0.42, 0.08);
    float l = dot(c, SENS) + dot(texture(uBloom, suv).rgb, SENS) * (uBloomStr * 2.5 + 0.6);

    // Gain, with a flash while the tubes switch on.
    l = pow(max(l, 0.0), 0.7) * uExposure * 1.6 * (1.0 + 2.5 * (1.0 - uNvg));
    l = 1.0 - exp(-l);

    // Scintillation, about two pixels a cell at 1080 rows, and loose sparks.
    vec2 cell = floor(uv * uRes / max(uRes.y / 600.0, 1.0));
    float t = fract(uTime * 7.31);
    float n = hash(cell + t * 113.0) + hash(cell * 1.7 - t * 71.0) - 1.0;
    l += n * (0.11 - 0.07 * l);
    if (hash(cell * 0.37 + t * 29.0) >= 0.9992) l += 0.45;
    l = max(l, 0.0) + 0.018;

    vec3 ph = vec3(0.46, 0.84, 1.0) * l + vec3(0.55, 0.20, 0.05) * pow(min(l, 1.0), 5.0);
    ph *= 1.0 - 0.6 * d * d * d;
    return ph * (1.0 - smoothstep(0.955, 1.0, d));
}
#endif

void main() {
    vec2 uv = vUV;

    // Step 1: colour fringes toward the edges when hurt.
    float pulse = 0.5 + 0.5 * sin(uTime * 7.0);
    vec2 dc = uv - 0.5;
    float ca = uLow * 0.004 * (0.6 + 0.4 * pulse) + uHurt * 0.003;
    vec3 c = vec3(texture(uScene, uv + dc * ca).r, texture(uScene, uv).g, texture(uScene, uv - dc * ca).b);

    // Steps 2 and 3: occlusion, bloom, exposure.
    if (uAOOn > 0.5) c *= mix(0.35, 1.0, texture(uAO, uv).r);
    c += texture(uBloom, uv).rgb * uBloomStr;
    c *= uExposure;

    // Step 4: grading.
    float L = dot(c, kLuma);
    c = mix(vec3(L), c, uSat * (1.0 - 0.6 * uLow));
    // Above the pivot the contrast is a straight line; below it a power curve
    // with the same slope at the pivot, so dark colours deepen but never cross
    // into black (a straight line would crush the night sky to zero).
    vec3 lowSide = 0.45 * pow(max(c, 0.0) / 0.45, vec3(uContrast));
    c = mix(lowSide, (c - 0.45) * uContrast + 0.45, step(0.45, c));
    c *= uTint;

    // Step 5: photo-mode filters.
    L = dot(c, kLuma);
    if (uFilter == 1) {
        c = vec3(L);
    } else if (uFilter == 2) {
        c = vec3(1.07, 0.88, 0.66) * L;
    } else if (uFilter == 3) {
        float red = clamp((c.r - max(c.g, c.b) * 2.0) * 2.5, 0.0, 1.0);
        c = mix(vec3(0.95 * L), c * vec3(1.25, 0.85, 0.85), red);
        c = (c - 0.4) * 1.25 + 0.4;
    } else if (uFilter == 4) {
        c *= vec3(1.06, 1.0, 0.9);
        c = (c - 0.45) * 1.15 + 0.45;
    } else if (uFilter == 5) {
        c = mix(vec3(L), c, 0.35) * vec3(0.78, 1.05, 0.82);
        c = (c - 0.4) * 1.2 + 0.4;
    } else if (uFilter == 6) {
        c = mix(vec3(L), c, 1.75);
    }

    // Step 6: shoulder, almost identity up to 0.8, highlights compressed smoothly.
    c = max(c, 0.0);
    vec3 x = max(c - 0.8, 0.0);
    c = min(c, 0.8) + 0.2 * (1.0 - exp(-x / 0.2));

    // Step 7: vignette.
    float r2 = dot(dc, dc);
    c *= 1.0 - r2 * uVignette * 2.4;

    // Step 8: night-vision goggles replace the picture.
    bool nvg = uNvg > 0.001;
#ifdef NIGHT_VISION
    if (nvg) c = nightVision(uv);
#endif

    // Step 9: red edge of fresh damage and the low-health pulse.
    float edge = smoothstep(0.08, 0.5, r2 * 2.0);
    c = mix(c, vec3(0.35, 0.0, 0.0), edge * clamp(uHurt * 0.75 + uLow * (0.35 + 0.35 * pulse), 0.0, 0.85));

    // Step 10: film grain.
    if (!nvg) c += (hash(uv * uRes + fract(uTime) * 91.0) - 0.5) * uGrain;

    oColor = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));
}
)GLSL";

// ---------------------------------------------------------------------------
// FXAA
// ---------------------------------------------------------------------------

// Blends along the edge direction found from the diagonal lumas in alpha.
const char* const postFxaaFragment = R"GLSL(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSrc;
uniform vec2 uTexel;
void main() {
    vec4 centre = texture(uSrc, vUV);
    float lM = centre.a;
    float lNW = texture(uSrc, vUV + uTexel * vec2(-1.0, -1.0)).a;
    float lNE = texture(uSrc, vUV + uTexel * vec2(1.0, -1.0)).a;
    float lSW = texture(uSrc, vUV + uTexel * vec2(-1.0, 1.0)).a;
    float lSE = texture(uSrc, vUV + uTexel * vec2(1.0, 1.0)).a;
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.0312, lMax * 0.125)) {
        oColor = vec4(centre.rgb, 1.0);
        return;
    }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
    vec3 a = (texture(uSrc, vUV + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uSrc, vUV + dir * (2.0 / 3.0 - 0.5)).rgb) * 0.5;
    vec3 b = a * 0.5 + (texture(uSrc, vUV - dir * 0.5).rgb + texture(uSrc, vUV + dir * 0.5).rgb) * 0.25;
    float lb = dot(b, vec3(0.299, 0.587, 0.114));
    oColor = vec4((lb < lMin || lb > lMax) ? a : b, 1.0);
}
)GLSL";

} // namespace shaders
