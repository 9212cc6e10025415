// STUB (replaced by the water, sight-glass and screen pass work): GLSL of the
// screen overlay, the water surface and the sight glass. The screen pair is
// complete; the water and sight-glass pairs are placeholders with the real inputs
// (water "aXZ", sight "aPos" at location 0) so the renderer's programs all link.
#include "render/shaders.h"

namespace shaders {

// Coloured rectangles in window pixels, origin top-left, y down.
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

const char* const screenFragment = R"GLSL(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)GLSL";

const char* const waterVertex = R"GLSL(
layout(location = 0) in vec2 aXZ;
uniform mat4 uViewProj;
uniform float uLevel;
void main() { gl_Position = uViewProj * vec4(aXZ.x, uLevel, aXZ.y, 1.0); }
)GLSL";

const char* const waterFragment = R"GLSL(
out vec4 oColor;
void main() { oColor = vec4(0.05, 0.25, 0.3, 0.85); }
)GLSL";

const char* const sightVertex = R"GLSL(
layout(location = 0) in vec2 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uMin;
uniform vec3 uMax;
void main() { gl_Position = uViewProj * uModel * vec4(mix(uMin.xy, uMax.xy, aPos), uMin.z, 1.0); }
)GLSL";

const char* const sightFragment = R"GLSL(
out vec4 oColor;
void main() { oColor = vec4(0.0, 0.0, 0.0, 1.0); }
)GLSL";

} // namespace shaders
