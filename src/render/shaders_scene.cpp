// GLSL of the lit program family (lit, instanced, shadow) and of the sky.
//
// Colours arrive in display space and are lit in linear space (raised to 2.2);
// the result is written raised to 1/2.2. An instance colour's alpha is a shading
// flag: above 2.5 glowing (unlit, hot in thermal view), above 1.5 checkered ground.
#include "render/shaders.h"

#include <string>

namespace shaders {

// ---------------------------------------------------------------------------
// Lit family
// ---------------------------------------------------------------------------

const char* const sceneVertex = R"GLSL(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
#ifdef INSTANCED
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
#else
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
#endif
uniform mat4 uViewProj;
uniform mat4 uLightVP;

#ifndef SHADOW
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLight;
out vec3 vColor;
flat out float vFlag;
out float vAo;
#endif

void main() {
#ifdef INSTANCED
    mat4 model = mat4(iM0, iM1, iM2, iM3);
#else
    mat4 model = uModel;
#endif
    vec4 w = model * vec4(aPos, 1.0);
#ifdef SHADOW
    gl_Position = uLightVP * w;
#else
    vWorld = w.xyz;
    vNormal = mat3(model) * aNormal;
    vLight = uLightVP * w;
    gl_Position = uViewProj * w;
#ifdef INSTANCED
    vColor = iColor.rgb;
    vFlag = iColor.a;
    vAo = 1.0;
#else
    vColor = aColor.rgb;
    vAo = aColor.a;
    vFlag = 1.0;
#endif
#endif
}
)GLSL";

const std::string sceneFragmentSource = std::string(R"GLSL(
#ifdef SHADOW
void main() {}
#else
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;
in vec3 vColor;
flat in float vFlag;
in float vAo;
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
uniform float uWet;
uniform float uSnow;
uniform float uThermal;
uniform float uHeat;
uniform float uSpotRange;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uRainMask;
#ifndef INSTANCED
uniform vec3 uTint;
#endif
uniform int uLightCount;
uniform vec4 uLightPos[16];
uniform vec3 uLightColor[16];
uniform vec4 uSpotPos;
uniform vec4 uSpotDir;
uniform vec4 uSpotColor;
uniform vec4 uMaskXform;
uniform vec2 uMaskSize;
uniform vec4 uSea;
uniform vec3 uSeaColor;

)GLSL") + kGlslNoiseAndShadow + R"GLSL(

vec3 dynamicLights(vec3 n) {
    vec3 sum = vec3(0.0);
    // NO_POINT_LIGHTS builds the programs of frames without point lights. A
    // software rasteriser runs the loop's body at least once, masked off, for
    // every fragment even when the count is 0.
#ifndef NO_POINT_LIGHTS
    for (int i = 0; i < 16; ++i) {
        if (i >= uLightCount) break;
        vec3 L = uLightPos[i].xyz - vWorld;
        float d = length(L);
        float att = clamp(1.0 - d / uLightPos[i].w, 0.0, 1.0);
        att *= att;
        sum += uLightColor[i] * att * (max(dot(n, L) / max(d, 1e-4), 0.0) + 0.08);
    }
#endif
    if (uSpotPos.w > 0.5) {
        vec3 L = uSpotPos.xyz - vWorld;
        float d = length(L);
        vec3 l = L / max(d, 1e-4);
        float cone = smoothstep(uSpotDir.w, uSpotColor.w, dot(-l, uSpotDir.xyz));
        float att = clamp(1.0 - d / uSpotRange, 0.0, 1.0);
        att *= att;
        sum += uSpotColor.rgb * cone * att * (max(dot(n, l), 0.0) * 0.9 + 0.1);
    }
    return sum;
}

float seaGlow(float y) {
    return 0.03 + 0.97 * smoothstep(-0.85, 0.2, y) + 0.9 * smoothstep(0.25, 1.0, y);
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 albedo = pow(vColor, vec3(2.2));
#ifndef INSTANCED
    albedo *= uTint;
#endif
    vec3 dyn = vec3(0.0);
    vec3 col;
    bool glow = vFlag > 2.5;
    if (glow) {
        col = albedo * 2.5;
    } else {
        // Checkered ground: alternate cells and 2 cm lines on the metre grid.
        if (vFlag > 1.5) {
            vec2 g = floor(vWorld.xz);
            albedo *= mix(0.86, 1.0, mod(g.x + g.y, 2.0));
            vec2 f = abs(fract(vWorld.xz) - 0.5);
            albedo *= max(f.x, f.y) > 0.49 ? 0.8 : 1.0;
        }

        // Rain and snow reach only upward surfaces that no roof covers.
        // NO_WET_SEA_THERMAL builds the programs of frames without rain, snow, open
        // sea or thermal view: a software rasteriser pays for a skipped branch as if
        // it ran.
        float wet = 0.0;
        float puddle = 0.0;
#ifndef NO_WET_SEA_THERMAL
        if ((uWet > 0.001 || uSnow > 0.001) && n.y > 0.5) {
            float outside = 0.0;
            vec2 mc = (vWorld.xz - uMaskXform.xy) * uMaskXform.z;
            if (mc.x >= 0.0 && mc.y >= 0.0 && mc.x < uMaskSize.x && mc.y < uMaskSize.y) {
                float top = texelFetch(uRainMask, ivec2(mc), 0).r;
                outside = vWorld.y >= top - 0.35 ? 1.0 : 0.0;
            }
            wet = uWet * n.y * outside;
            puddle = smoothstep(0.50, 0.60, vnoise(vWorld.xz * 0.45) * 0.7 + vnoise(vWorld.xz * 1.7) * 0.3) * wet;
#ifndef INSTANCED
            if (uSnow > 0.001 && outside > 0.5) {
                float cover = clamp(uSnow * 1.3 - (1.0 - n.y) * 2.0 - (1.0 - vnoise(vWorld.xz * 2.3)) * 0.35, 0.0, 1.0);
                albedo = mix(albedo, vec3(0.86, 0.89, 0.94) * (0.94 + 0.06 * vnoise(vWorld.xz * 9.0)), cover);
                wet = 0.0;
                puddle = 0.0;
            }
#endif
        }
#endif
        albedo *= mix(1.0, 0.55, wet) * mix(1.0, 0.45, puddle);

        float ndl = max(dot(n, uSunDir), 0.0);
        float sh = shadowFactor();
        vec3 amb = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
        col = albedo * (amb * vAo * uAmbient + uSunColor * ndl * sh * mix(0.55, 1.0, vAo));
        dyn = albedo * dynamicLights(n) * mix(0.6, 1.0, vAo);

#ifndef NO_WET_SEA_THERMAL
        if (wet > 0.0) {
            vec3 V = normalize(uCamPos - vWorld);
            vec3 R = reflect(-V, n);
            float fres = pow(1.0 - max(dot(V, n), 0.0), 4.0);
            col += uSkyColor * (fres * 0.9 + 0.1) * (0.3 + 1.4 * puddle) * wet;
            col += uSunColor * 1.4 * pow(max(dot(R, uSunDir), 0.0), 90.0) * (0.4 + 1.6 * puddle) * wet * sh;
            if (uSpotPos.w > 0.5)
                col += uSpotColor.rgb * pow(max(dot(R, normalize(uSpotPos.xyz - vWorld)), 0.0), 60.0) * puddle * 0.8;
        }
#endif
    }

    // Fog, and the sea seen from above or from below its surface.
    float d = length(vWorld - uCamPos);
    float fog = 1.0 - exp(-d * uFogDensity);
    vec3 fogCol = uFogColor;
#ifdef NO_WET_SEA_THERMAL
    col += dyn;
#else
    if (uSea.y > 0.5) {
        float under = uSea.x - vWorld.y;
        float dim = glow ? 1.0 : exp(-max(under, 0.0) * 0.085);
        if (uSea.w > 0.5) {
            fogCol *= seaGlow((vWorld.y - uCamPos.y) / max(d, 1e-4));
            col = col * dim + dyn;
        } else if (under > 0.0) {
            float wd = d * under / max(uCamPos.y - vWorld.y, 0.01);
            col = mix(col * dim + dyn, uSeaColor, 1.0 - exp(-wd * uSea.z));
            fog = 1.0 - exp(-max(d - wd, 0.0) * uFogDensity);
        } else {
            col += dyn;
        }
    } else {
        col += dyn;
    }
#endif
    col = mix(col, fogCol, fog);

#ifndef NO_WET_SEA_THERMAL
    if (uThermal > 0.5) {
        float l = dot(col, vec3(0.3, 0.59, 0.11));
#ifdef INSTANCED
        float heat = glow ? 1.0 : 0.0;
#else
        float heat = uHeat;
#endif
        float mat = dot(albedo, vec3(0.3, 0.59, 0.11));
        float geo = (0.5 + 0.5 * max(n.y, 0.0)) * mix(0.55, 1.0, vAo);
        float cold = clamp(mat * 0.42 * geo + 0.02 + min(l, 1.0) * 0.10, 0.0, 0.27);
        float hot = 0.85 + 0.45 * clamp(l, 0.0, 1.0);
        float t = mix(cold, hot, heat);
        if (uThermal > 1.5) t = clamp(0.75 - t * 0.85, 0.008, 1.0);
        col = vec3(t);
    }
#endif
    oColor = vec4(pow(col, vec3(1.0 / 2.2)), 1.0);
}
#endif
)GLSL";
// The source is a std::string because the shared noise and shadow text is a named array, which
// cannot be joined by placing literals side by side. The string is private to this source file and
// other code reaches it only through this pointer, so the string must be defined first and keep
// its contents for as long as the pointer is used.
const char* const sceneFragment = sceneFragmentSource.c_str();

// ---------------------------------------------------------------------------
// Sky: sun and moon discs, stars and the milky way, added over the fog colour
// ---------------------------------------------------------------------------

const char* const skyVertex = R"GLSL(
out vec2 vNdc;
void main() {
    int k = gl_VertexID;
    vec2 p = vec2(k == 1 ? 3.0 : -1.0, k == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// Subtracting the unprojected near point from the far one cancels the camera's position and leaves
// the view direction. For sun and moon, r is the chord between two unit vectors, nearly the angle
// in radians when small; the max guards against a dot product rounded above 1. The rims soften
// over 1.5 pixels through uPixAng. The small offset in side keeps normalize defined when the moon
// stands straight overhead. The moon must be drawn before the stars because moonCover hides those
// behind its disc. Colours go out without a 1/2.2 power and fade to nothing just below the
// horizon.
const char* const skyFragment = R"GLSL(
in vec2 vNdc;
out vec4 oColor;

uniform mat4 uInvViewProj;
uniform mat4 uTurn;
uniform float uStars;
uniform float uPixAng;
uniform float uTime;
uniform vec3 uSunDir;
uniform vec3 uMoonDir;
uniform vec4 uSunCol;
uniform vec4 uMoonCol;

float hash3(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yzx + 33.33);
    return fract((p.x + p.y) * p.z);
}

float vnoise3(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x);
    float b = mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x);
    float c = mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x);
    float d = mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x);
    return mix(mix(a, b, f.y), mix(c, d, f.y), f.z);
}

// One layer of stars on a cube map with n cells per face side; each cell holds at
// most one star, sized in screen pixels so it stays sharp at any field of view.
vec3 stars(vec3 d, float n, float prob, float bright, float seed) {
    vec3 a = abs(d);
    vec2 uv;
    float face;
    float m;
    if (a.x >= a.y && a.x >= a.z) {
        uv = d.yz / a.x;
        face = d.x > 0.0 ? 0.0 : 1.0;
        m = a.x;
    } else if (a.y >= a.z) {
        uv = d.xz / a.y;
        face = d.y > 0.0 ? 2.0 : 3.0;
        m = a.y;
    } else {
        uv = d.xy / a.z;
        face = d.z > 0.0 ? 4.0 : 5.0;
        m = a.z;
    }
    vec2 g = (uv * 0.5 + 0.5) * n;
    vec2 cell = floor(g);
    vec3 key = vec3(cell, face * 7.0 + seed);
    if (hash3(key) > prob) return vec3(0.0);
    vec2 at = cell + 0.25 + 0.5 * vec2(hash3(key + 11.0), hash3(key + 23.0));
    float px = uPixAng / (m * m) * 0.5 * n;
    float r = length(g - at) / max(px, 1e-4);
    float h = hash3(key + 37.0);
    float lum = bright * (0.25 + 0.75 * h * h * h) * (0.72 + 0.28 * sin(uTime * (2.0 + 5.0 * hash3(key + 5.0)) + h * 60.0));
    vec3 tint = mix(vec3(0.75, 0.85, 1.25), vec3(1.25, 1.0, 0.7), hash3(key + 51.0));
    return tint * lum * exp(-r * r * 1.4);
}

void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    if (dir.y < -0.06) discard;

    vec3 col = vec3(0.0);
    float moonCover = 0.0;
    if (uSunCol.a > 0.0) {
        float c = dot(dir, uSunDir);
        float r = sqrt(max(2.0 - 2.0 * c, 0.0));
        float disc = 1.0 - smoothstep(0.022, 0.022 + 1.5 * uPixAng, r);
        col += uSunCol.rgb * (disc * 9.0 + exp(-r * 18.0) * 0.5) * uSunCol.a;
    }
    if (uMoonCol.a > 0.0) {
        const float R = 0.04;
        float c = dot(dir, uMoonDir);
        float r = sqrt(max(2.0 - 2.0 * c, 0.0));
        if (r < R + 2.0 * uPixAng) {
            vec3 side = normalize(cross(uMoonDir, vec3(0.0, 1.0, 0.0)) + vec3(1e-4));
            vec3 top = cross(side, uMoonDir);
            vec2 q = vec2(dot(dir, side), dot(dir, top)) / R;
            float mare = smoothstep(0.4, 0.7, vnoise3(vec3(q * 2.2, 3.0))) * 0.5
                       + smoothstep(0.6, 0.85, vnoise3(vec3(q * 7.0, 9.0))) * 0.2;
            float limb = sqrt(max(1.0 - dot(q, q), 0.0));
            float disc = 1.0 - smoothstep(R, R + 1.5 * uPixAng, r);
            col += uMoonCol.rgb * disc * (0.55 + 0.45 * limb) * (1.0 - mare) * 0.75 * uMoonCol.a;
            moonCover = disc * uMoonCol.a;
        }
        col += uMoonCol.rgb * exp(-r * 22.0) * 0.06 * uMoonCol.a;
    }

    // NO_STARS builds the program for skies without stars: a software rasteriser
    // pays for a skipped branch as if it ran.
#ifndef NO_STARS
    float up = smoothstep(-0.02, 0.3, dir.y);
    if (uStars > 0.0 && up > 0.0) {
        vec3 d = mat3(uTurn) * dir;
        float band = dot(d, normalize(vec3(0.35, 0.25, 0.9)));
        float milky = exp(-band * band * 28.0) * (0.35 + 0.65 * vnoise3(d * 7.0)) * (0.6 + 0.4 * vnoise3(d * 19.0));
        vec3 s = vec3(0.55, 0.6, 0.85) * milky * 0.09
               + stars(d, 320.0, 0.05 + 0.2 * milky, 0.8, 1.0)
               + stars(d, 110.0, 0.06, 2.2, 2.0)
               + stars(d, 40.0, 0.05, 4.0, 3.0);
        col += s * uStars * up * (1.0 - moonCover);
    }
#endif
    oColor = vec4(col * smoothstep(-0.06, 0.0, dir.y), 1.0);
}
)GLSL";

} // namespace shaders
