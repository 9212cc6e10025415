// Preview rendering: one mesh (and optional extra meshes, such as a weapon's
// accessories) alone under a fixed studio light into a RenderTarget, for the
// weapon icons. It borrows the lit program and the frame state and gives them
// back, so it may run between frames or from a menu while a world is loaded.
#include "render/Renderer.h"

#include "render/FrameMath.h"
#include "render/gl.h"

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Far from any map, so the last frame's shadow box never reaches the model.
const glm::vec3 kPreviewCentre(3000.0f, 3000.0f, 3000.0f);

RenderEnv studioEnv(const glm::vec4& background) {
    RenderEnv e;
    e.sunDir = glm::normalize(glm::vec3(0.5f, 0.8f, 0.6f));
    e.sunColor = glm::vec3(1.6f, 1.5f, 1.4f);
    e.skyColor = glm::vec3(0.75f, 0.78f, 0.85f);
    e.groundColor = glm::vec3(0.35f, 0.33f, 0.32f);
    e.fogColor = glm::vec3(background);
    e.ambient = 1.1f;
    e.fogDensity = 0.0f;
    e.shadows = true;
    e.stars = 0.0f;
    e.skyTurn = 0.0f;
    e.skySunDir = glm::vec3(0.0f, 1.0f, 0.0f);
    e.moonDir = glm::vec3(0.0f, 1.0f, 0.0f);
    e.sunDisc = glm::vec4(0.0f);
    e.moonDisc = glm::vec4(0.0f);
    return e;
}

// Whether every point of the world box lies beside the sun's shadow map or
// beyond its far end, where the lookup answers "lit" without sampling. A margin
// of 1 % keeps rounding at the edges on the safe side.
bool besideShadowMap(const glm::mat4& lightViewProj, const glm::vec3& boxMin, const glm::vec3& boxMax) {
    const glm::vec4 r0(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0], lightViewProj[3][0]);
    const glm::vec4 r1(lightViewProj[0][1], lightViewProj[1][1], lightViewProj[2][1], lightViewProj[3][1]);
    const glm::vec4 r2(lightViewProj[0][2], lightViewProj[1][2], lightViewProj[2][2], lightViewProj[3][2]);
    const glm::vec4 r3(lightViewProj[0][3], lightViewProj[1][3], lightViewProj[2][3], lightViewProj[3][3]);
    // The largest value of the plane over the box's corners.
    const auto highest = [&](const glm::vec4& p) {
        const glm::vec3 corner(p.x >= 0.0f ? boxMax.x : boxMin.x, p.y >= 0.0f ? boxMax.y : boxMin.y,
                               p.z >= 0.0f ? boxMax.z : boxMin.z);
        return p.x * corner.x + p.y * corner.y + p.z * corner.z + p.w;
    };
    if (highest(-r3) >= 0.0f) return false;  // w > 0 everywhere, so the divide keeps the sides
    constexpr float k = 1.01f;
    const glm::vec4 outside[5] = {-(r0 + k * r3), r0 - k * r3, -(r1 + k * r3), r1 - k * r3, r2 - k * r3};
    for (const glm::vec4& plane : outside)
        if (-highest(-plane) > 0.0f) return true;  // the plane is positive at every corner
    return false;
}

} // namespace

void Renderer::renderPreview(RenderTarget& target, const Mesh& mesh, const glm::mat4& model,
                             const glm::vec3& cameraOffset, float fovDegrees, const glm::vec4& background,
                             const PreviewExtras* extras) {
    if (target.fbo == 0) return;

    // Save the frame state this call replaces. The thermal view and the capture
    // block are set aside too: an icon is never drawn in thermal colours nor
    // recorded into a replay frame.
    const RenderEnv savedEnv = env;
    std::vector<PointLight> savedLights;
    savedLights.swap(lights);
    const SpotLight savedSpot = spot;
    const glm::vec3 savedSunDir = sunDir;
    const int32_t savedPass = pass;
    const int32_t savedThermal = thermal;
    RenderCapture* const savedCapture = capture;

    // Studio lighting with one back light, 1 m up, behind the model as the camera sees it.
    env = studioEnv(background);
    sunDir = env.sunDir;
    lights.push_back({kPreviewCentre - 2.0f * glm::normalize(cameraOffset) + glm::vec3(0.0f, 1.0f, 0.0f),
                      glm::vec3(1.4f, 1.3f, 1.2f), 6.0f});
    spot = SpotLight{};
    thermal = 0;
    capture = nullptr;

    CameraView camera;
    camera.eye = kPreviewCentre + cameraOffset;
    camera.view = glm::lookAt(camera.eye, kPreviewCentre, glm::vec3(0.0f, 1.0f, 0.0f));
    const float aspect = static_cast<float>(target.width) / static_cast<float>(target.height);
    camera.proj = glm::perspective(fovDegrees * 0.017453292f, aspect, 0.02f, 50.0f);

    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glClearColor(background.r, background.g, background.b, background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowDepthTex);
    const glm::mat4 centre = glm::translate(glm::mat4(1.0f), kPreviewCentre);

    // The preview samples whatever the map holds, as it always has; when the map is
    // empty or the model lies beside it, the program without the lookup draws the
    // same, and so does the one without rain, snow and sea when the frame has none
    // (an icon is never thermal). The back light is always there.
    glm::vec3 boxMin, boxMax;
    transformBox(centre * model, mesh.boundsMin, mesh.boundsMax, boxMin, boxMax);
    if (extras) {
        for (const auto& [extra, matrix] : *extras) {
            if (!extra || extra->indexCount == 0) continue;
            glm::vec3 lo, hi;
            transformBox(centre * matrix, extra->boundsMin, extra->boundsMax, lo, hi);
            boxMin = glm::min(boxMin, lo);
            boxMax = glm::max(boxMax, hi);
        }
    }
    const bool noShadow = !shadowMapLive_ || shadowMapEmpty_ || besideShadowMap(lightViewProj, boxMin, boxMax);
    const bool wetOrSnow = rainMaskTex != 0 && (wet > 0.001f || snow > 0.001f);
    const bool plain = !wetOrSnow && !(sea.y > 0.5f);
    ShaderProgram& program = litVariant((noShadow ? kNoShadowMap : 0) | (plain ? kNoWetSeaThermal : 0));
    ShaderProgram* const savedLitScene = litScene_;
    litScene_ = &program;
    setLitUniforms(program, camera);
    pass = 2;

    drawMesh(mesh, centre * model, glm::vec3(1.0f));
    if (extras) {
        for (const auto& [extra, matrix] : *extras) {
            if (extra) drawMesh(*extra, centre * matrix, glm::vec3(1.0f));
        }
    }

    pass = savedPass;
    litScene_ = savedLitScene;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    env = savedEnv;
    lights.swap(savedLights);
    spot = savedSpot;
    sunDir = savedSunDir;
    thermal = savedThermal;
    capture = savedCapture;
}
