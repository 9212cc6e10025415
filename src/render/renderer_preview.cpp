// Preview rendering: one mesh (and optional extra meshes, such as a weapon's
// accessories) alone under a fixed studio light into a RenderTarget, for the
// weapon icons. It borrows the lit program and the frame state and gives them
// back, so it may run between frames or from a menu while a world is loaded.
#include "render/Renderer.h"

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
    // The preview samples whatever the map holds, as it always has.
    ShaderProgram* const savedLitScene = litScene_;
    litScene_ = &lit;
    setLitUniforms(lit, camera);
    pass = 2;

    const glm::mat4 centre = glm::translate(glm::mat4(1.0f), kPreviewCentre);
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
