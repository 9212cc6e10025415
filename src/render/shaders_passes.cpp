// GLSL of the renderer's three special passes: the 2-D screen overlay, the water
// surface (lakes and open sea, with ripples, blood and foam) and the sight glass
// of reflex and holographic sights.
//
// Water and sight glass light themselves with the same uniform set as the lit
// family (Renderer::setLitUniforms), so sun, sky, fog and the flashlight agree.
#include "render/shaders.h"

#include <string>

namespace shaders {

// ---------------------------------------------------------------------------
// Screen overlay: coloured rectangles in window pixels, origin top-left, y down
// ---------------------------------------------------------------------------

const char* const screenVertex = R"GLSL(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec4 vColor;
void main() {
    vec2 ndc = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    vColor = aColor;
}
)GLSL";

// The interpolated vertex colour is written as it arrives, with no 1/2.2 power as in the water and
// the sight glass, so rectangle colours must already be display values. Alpha is passed on
// unchanged for the blend state to use. The vertex stage has already flipped y: with uScreen 800 x
// 600, the pixel (200, 150) gives ndc (-0.5, -0.5) and lands at (-0.5, 0.5), in the upper left
// quarter of the window.
const char* const screenFragment = R"GLSL(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)GLSL";

// ---------------------------------------------------------------------------
// Water surface
// ---------------------------------------------------------------------------

const char* const waterVertex = R"GLSL(
layout(location = 0) in vec2 aXZ;
uniform mat4 uViewProj;
uniform mat4 uLightVP;
uniform float uLevel;
uniform float uTime;
uniform vec4 uRipples[24];
uniform int uRippleCount;
uniform vec3 uCamPos;
uniform vec4 uSea;
out vec3 vWorld;
out vec4 vLight;
out vec2 vRippleSlope;

float waves(vec2 p, float t) {
    return 0.034 * sin(1.3 * p.x + 1.1 * t)
         + 0.024 * sin(1.7 * p.y - 1.3 * t + 0.4 * p.x)
         + 0.012 * sin(3.1 * (p.x + p.y) + 2.3 * t);
}

void main() {
    // Expanding rings where something hit the water, opening at 1.2 m/s and gone after 4 s.
    // The live rings come first (uRippleCount of them): a software rasteriser runs
    // every pass of a loop for every vertex of the sea's grid unless it breaks.
    float rh = 0.0;
    vec2 rg = vec2(0.0);
    for (int i = 0; i < 24; ++i) {
        if (i >= uRippleCount) break;
        vec4 r = uRipples[i];
        float s = r.w;
        if (s <= 0.0) continue;
        vec2 dv = aXZ - r.xy;
        float d = length(dv);
        float x = d - r.z * 1.2;
        float life = 1.0 - r.z / 4.0;
        float a = 0.05 * s * life * life / (1.0 + d * 0.35);
        float env = exp(-x * x * 2.2);
        rh += a * env * sin(7.0 * x);
        rg += dv / max(d, 0.05) * a * env * (7.0 * cos(7.0 * x) - 4.4 * x * sin(7.0 * x));
    }
    vRippleSlope = rg;

    // The coarse far sea mesh stays flat so no cracks open against the near one.
    float fade = 1.0;
    if (uSea.y > 0.5)
        fade = 1.0 - smoothstep(9.0, 14.5, max(abs(aXZ.x - uCamPos.x), abs(aXZ.y - uCamPos.z)));

    // A crest never rises above the level, so waves never show above the shore.
    float height = min(uLevel, uLevel - 0.07 + (waves(aXZ, uTime) + rh) * fade);
    vec4 w = vec4(aXZ.x, height, aXZ.y, 1.0);
    vWorld = w.xyz;
    vLight = uLightVP * w;
    gl_Position = uViewProj * w;
}
)GLSL";

// The normal repeats by hand the derivatives of waves() in waterVertex: the term 0.034 * sin(1.3 x
// + 1.1 t) becomes 0.034 * 1.3 * cos(...) in dx. Change an amplitude, frequency or speed in both
// places, or the shading drifts off the moving surface. The 9.0/4.0 ripples and the sea swell have
// no counterpart in the height; they only tilt the normal. The slopes are not multiplied by the
// vertex stage's fade, so the flat far sea still shows waves. Seen from below, n is flipped so
// that the Fresnel and reflection terms keep facing the eye.
const std::string waterFragmentSource = std::string(R"GLSL(
in vec3 vWorld;
in vec4 vLight;
in vec2 vRippleSlope;
out vec4 oColor;

uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowTexel;
uniform float uAmbient;
uniform float uSpotRange;
uniform sampler2DShadow uShadowMap;
uniform vec4 uSpotPos;
uniform vec4 uSpotDir;
uniform vec4 uSpotColor;
uniform vec4 uSea;
uniform vec3 uSeaColor;
uniform float uTime;
uniform sampler2D uBlood;
uniform vec4 uBloodXform;
uniform vec4 uRipples[24];
uniform int uRippleCount;

)GLSL") + kGlslNoiseAndShadow + R"GLSL(

float seaGlow(float y) {
    return 0.03 + 0.97 * smoothstep(-0.85, 0.2, y) + 0.9 * smoothstep(0.25, 1.0, y);
}

// White water where something fell in: a patch that shrinks as the bubbles burst,
// and a thin line on the first ring.
float foam(vec2 p) {
    float f = 0.0;
    for (int i = 0; i < 24; ++i) {
        if (i >= uRippleCount) break;
        vec4 r = uRipples[i];
        float s = r.w;
        float age = r.z;
        if (s <= 0.0 || age > 2.4) continue;
        float d = length(p - r.xy);
        float core = 1.0 - clamp(age / (1.0 + 0.6 * s), 0.0, 1.0);
        float rad = 0.10 + 0.26 * s + age * 0.35;
        f += s * core * core * (1.0 - smoothstep(rad * 0.15, rad, d)) * 1.1;
        float x = d - age * 1.2;
        float ring = 1.0 - clamp(age / 1.6, 0.0, 1.0);
        f += s * ring * ring * exp(-x * x * 30.0) * 0.3;
    }
    return f;
}

void main() {
    bool sea = uSea.y > 0.5;
    vec2 p = vWorld.xz;
    float t = uTime;

    // Step 1: normal from the slopes of the waves, small ripples, rings and swell.
    float c2 = cos(1.7 * p.y - 1.3 * t + 0.4 * p.x);
    float c3 = cos(3.1 * (p.x + p.y) + 2.3 * t);
    float dx = 0.034 * 1.3 * cos(1.3 * p.x + 1.1 * t) + 0.024 * 0.4 * c2 + 0.012 * 3.1 * c3;
    float dz = 0.024 * 1.7 * c2 + 0.012 * 3.1 * c3;
    dx += 0.02 * sin(9.0 * p.x + 4.0 * p.y + 3.0 * t);
    dz += 0.02 * sin(8.0 * p.y - 3.0 * p.x + 2.6 * t);
    dx += vRippleSlope.x;
    dz += vRippleSlope.y;
    if (sea) {
        float cs = cos(0.61 * p.x + 0.35 * p.y - 0.9 * t);
        dx += 0.085 * cos(0.23 * p.x + 0.6 * t) + 0.05 * cs;
        dz += 0.07 * cos(0.19 * p.y - 0.5 * t + 0.07 * p.x) + 0.03 * cs;
    }
    vec3 n = normalize(vec3(-dx, 1.0, -dz));
    vec3 V = normalize(uCamPos - vWorld);
    bool below = uCamPos.y < vWorld.y;
    if (below) n = -n;

    // Step 2: blood in this cell and the light that reaches the surface.
    float blood = clamp(texture(uBlood, (p - uBloodXform.xy) * uBloodXform.zw).r, 0.0, 1.0);
    float sh = shadowFactor();
    float sunUp = max(uSunDir.y, 0.0);
    vec3 amb = mix(uGroundColor, uSkyColor, 0.75) * uAmbient;

    // Step 3: the water body and the red cloud of blood.
    vec3 body = sea ? uSeaColor : vec3(0.025, 0.15, 0.17) * (amb * 1.5 + uSunColor * sunUp * sh * 0.5);
    vec3 bloodCol = vec3(0.26, 0.012, 0.01) * (amb * 1.4 + uSunColor * sunUp * sh * 0.45);

    // Step 4: Fresnel reflection of sky and ground.
    float fres = 0.04 + 0.96 * pow(1.0 - max(dot(V, n), 0.0), 5.0);
    vec3 R = reflect(-V, n);
    vec3 low = sea ? uSeaColor * 1.6 : uGroundColor * 0.5;
    vec3 refl = mix(low, uSkyColor * 1.15, clamp(R.y * 1.6 + 0.35, 0.0, 1.0)) * uAmbient * vec3(0.8, 0.95, 1.05);
    float rw = below ? 0.12 : max(fres, 0.1);
    vec3 col = mix(body, refl, rw);

    // Step 5: blood hides the reflection.
    float bl = smoothstep(0.02, 0.6, blood);
    col = mix(col, bloodCol + refl * 0.08, bl * 0.85);

    // Step 6: sun glints, never seen from below.
    float rs = max(dot(R, uSunDir), 0.0);
    if (!below)
        col += uSunColor * pow(rs, 240.0) * sh * (sea ? 0.5 : 3.0) + uSunColor * pow(rs, 18.0) * sh * 0.06;

    // Step 7: the flashlight's highlight and the water it lights.
    float cone = 0.0;
    float dl = 0.0;
    bool spotOn = uSpotPos.w > 0.5;
    if (spotOn) {
        vec3 Ls = uSpotPos.xyz - vWorld;
        dl = length(Ls);
        Ls /= max(dl, 1e-4);
        cone = smoothstep(uSpotDir.w, uSpotColor.w, dot(-Ls, uSpotDir.xyz));
        float att = clamp(1.0 - dl / uSpotRange, 0.0, 1.0);
        col += uSpotColor.rgb * pow(max(dot(R, Ls), 0.0), 80.0) * cone * att * 1.5
             + (body + bloodCol * bl) * uSpotColor.rgb * cone * att * att * 2.0;
    }

    // Step 8: opacity, and on the open sea clear near the camera and opaque far away.
    float alpha = below ? 0.88 : clamp(mix(0.84, 0.97, fres) + bl * 0.1, 0.0, 0.98);
    float d = length(vWorld - uCamPos);
    vec3 fogCol = uFogColor;
    if (sea) {
        if (below)
            fogCol *= seaGlow((vWorld.y - uCamPos.y) / max(d, 1e-4));
        else
            alpha = mix(clamp(mix(0.34, 0.97, fres) + bl * 0.4, 0.0, 0.98), 0.99, smoothstep(35.0, 120.0, d));
    }

    // Step 9: foam where things fell in, pink with blood.
    float fo = foam(p);
    if (fo > 0.01) {
        float nz = vnoise(p * 11.0 + vec2(0.35 * t, -0.28 * t)) * 0.6 + vnoise(p * 27.0 - vec2(0.5 * t, 0.4 * t)) * 0.4;
        float fk = min(fo, 1.0);
        float fm = smoothstep(0.78 - 0.9 * fk, 1.1 - 0.9 * fk, nz) * clamp(fo * 2.5, 0.0, 1.0);
        vec3 foamCol = vec3(0.92, 0.96, 0.97) * (amb * 1.5 + uSunColor * sunUp * sh * 0.75) + 0.02;
        if (spotOn) foamCol += uSpotColor.rgb * cone * clamp(1.0 - dl / uSpotRange, 0.0, 1.0) * 0.8;
        foamCol = mix(foamCol, bloodCol * 2.5 + foamCol * 0.55, bl * 0.6);
        fm *= below ? 0.3 : 0.7;
        col = mix(col, foamCol, fm);
        alpha = max(alpha, mix(alpha, 0.98, fm));
    }

    // Step 10: fog.
    col = mix(col, fogCol, 1.0 - exp(-d * uFogDensity));
    oColor = vec4(pow(max(col, 0.0), vec3(1.0 / 2.2)), alpha);
}
)GLSL";
// This points into the string's own buffer, so the string must stay defined above it, since
// initialisation within one source file runs from top to bottom, and must never be modified.
// Unlike the plain literals here, the pointer is set by code that runs at start-up. A static
// initialiser in another source file may run earlier and still find it null, so read it only once
// main has begun.
const char* const waterFragment = waterFragmentSource.c_str();

// ---------------------------------------------------------------------------
// Sight glass: coated, slightly curved pane with a red LED reticle
// ---------------------------------------------------------------------------

const char* const sightVertex = R"GLSL(
layout(location = 0) in vec2 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uMin;
uniform vec3 uMax;
out vec2 vUv;
out vec4 vClip;
void main() {
    vUv = aPos * 2.0 - 1.0;
    vClip = uViewProj * uModel * vec4(mix(uMin.xy, uMax.xy, aPos), uMin.z, 1.0);
    gl_Position = vClip;
}
)GLSL";

// The ray is in view space, so uAxis, uRight and uUp must be too; only the reflected ray is turned
// to world space, where the sky's up and uSunDir apply. The division by vClip.w has to happen per
// fragment, because interpolating an already divided position would bend it. Alpha carries the
// share of background let through, not opacity, and the colour is already weighted, so blending
// should add the colour and scale the background by alpha. At right angles to the glass, rw is
// 0.08 from behind and 0.42 from the front, which lets through 0.874 and 0.551 away from the edge.
const char* const sightFragment = R"GLSL(
in vec2 vUv;
in vec4 vClip;
out vec4 oColor;

uniform mat4 uInvProj;
uniform mat4 uInvView;
uniform vec3 uAxis;
uniform vec3 uRight;
uniform vec3 uUp;
uniform int uReticle;
uniform float uBright;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uAmbient;

void main() {
    // Step 1: the eye ray from the projection alone; world positions would
    // tremble far from the origin on the largest maps.
    vec4 nv = uInvProj * vec4(vClip.xy / vClip.w, -1.0, 1.0);
    vec3 ray = normalize(nv.xyz / nv.w);
    bool behind = dot(ray, uAxis) > 0.0;

    // Step 2: coated glass reflecting sky, ground and sun.
    vec3 n = normalize(-uAxis + (uRight * vUv.x + uUp * (vUv.y + 0.4)) * 0.22);
    if (!behind) n = -n;
    float cosv = max(-dot(ray, n), 0.0);
    float fres = 0.04 + 0.96 * pow(1.0 - cosv, 5.0);
    vec3 R = mat3(uInvView) * reflect(ray, n);
    vec3 envCol = mix(uGroundColor * 0.5, uSkyColor * 1.15, clamp(R.y * 1.6 + 0.35, 0.0, 1.0)) * uAmbient;
    float rw = clamp(fres + (behind ? 0.04 : 0.38), 0.0, 1.0);
    vec3 coat = behind ? vec3(0.70, 0.92, 1.0) : vec3(1.0, 0.42, 0.16);
    float rs = max(dot(R, uSunDir), 0.0);
    vec3 col = envCol * coat * rw + uSunColor * pow(rs, 160.0) * 2.5 + uSunColor * pow(rs, 12.0) * 0.05;

    // Step 3: the edge of the glass darkens.
    float edge = smoothstep(0.78, 1.0, max(abs(vUv.x), abs(vUv.y)));
    float transmit = (1.0 - rw) * mix(0.95, 0.5, edge);

    // Step 4: the reticle, in milliradians from the line of fire. Shots leave
    // through the camera's centre, so the dot stays on the point of impact and the
    // housing moves around it with recoil and sway.
    vec3 ret = vec3(0.0);
    if (behind && uReticle > 0) {
        vec2 a = ray.xy / (-ray.z) * 1000.0;
        float px = max(max(fwidth(a.x), fwidth(a.y)), 1e-4);
        float r = length(a);
        float rd = uReticle == 2 ? max(1.3, 1.2 * px) : max(2.6, 1.6 * px);
        float m = 1.0 - smoothstep(rd - px, rd + px, r);
        float glow = 0.25 * exp(-r / (rd * 1.6));
        if (uReticle == 2) {
            float th = max(0.55, 0.8 * px);
            m += 1.0 - smoothstep(th - px, th + px, abs(r - 20.0));
            m += (1.0 - smoothstep(th - px, th + px, min(abs(a.x), abs(a.y)))) * (r >= 20.0 ? 1.0 : 0.0)
               * (1.0 - smoothstep(25.0 - px, 25.0 + px, r));
        }
        m = min(m, 1.0) * (1.0 - edge);
        ret = vec3(1.0, 0.07, 0.04) * (m + glow * (1.0 - edge)) * uBright;
        // The LED hides what is behind it instead of adding to it.
        transmit *= 1.0 - 0.8 * m;
    }

    oColor = vec4(pow(max(col, 0.0), vec3(1.0 / 2.2)) + ret, transmit);
}
)GLSL";

} // namespace shaders
