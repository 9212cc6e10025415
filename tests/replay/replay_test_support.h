// Small fixtures of the replay tests: a recording driven without GL by filling the
// capture block as the renderer would, and instance lists to change.
#pragma once
#include <functional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Renderer.h"
#include "replay/Replay.h"

namespace replaytest {

// A list of n boxes in a row, box k at x = k.
inline std::vector<ModelInstance> row(int n) {
    std::vector<ModelInstance> boxes(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        boxes[static_cast<size_t>(k)].model = glm::translate(glm::mat4(1.0f), glm::vec3(float(k), 0.0f, 0.0f));
        boxes[static_cast<size_t>(k)].color = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    }
    return boxes;
}

// Moves the first `moved` boxes up by 1 m.
inline std::vector<ModelInstance> moved(std::vector<ModelInstance> boxes, int moved) {
    for (int k = 0; k < moved; ++k) boxes[static_cast<size_t>(k)].model[3].y += 1.0f;
    return boxes;
}

// A camera at `eye` looking down -z.
inline CameraView cameraAt(const glm::vec3& eye, float yaw = 0.0f) {
    CameraView c;
    c.eye = eye;
    const glm::vec3 forward(std::sin(yaw), 0.0f, -std::cos(yaw));
    c.view = glm::lookAt(eye, eye + forward, glm::vec3(0.0f, 1.0f, 0.0f));
    c.proj = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.05f, 500.0f);
    return c;
}

// One displayed frame: beginFrame, then, when a capture was armed, the scene as
// the renderer would book it (`draw` fills the capture), then storeFrame.
// Returns whether a frame was armed.
inline bool frame(Replay& replay, Renderer& renderer, float dt, const std::function<void(RenderCapture&)>& draw,
                  const FrameView& view = FrameView{}) {
    replay.beginFrame(renderer, dt);
    RenderCapture* capture = renderer.capture;
    if (capture) {
        capture->sceneBegun = true;
        if (draw) draw(*capture);
    }
    replay.storeFrame(renderer, view);
    return capture != nullptr;
}

inline MeshDrawRecord worldMesh(uint32_t vao, uint32_t indexCount = 36) {
    MeshDrawRecord d;
    d.vao = vao;
    d.indexCount = indexCount;
    return d;
}

inline InstancedDrawRecord instanced(uint32_t vao, const std::vector<ModelInstance>* data, uint8_t layer = 0) {
    InstancedDrawRecord d;
    d.vao = vao;
    d.layer = layer;
    if (data) {
        d.hasData = true;
        d.data = *data;
    }
    return d;
}

// Every test starts from an empty replay (the instance lives for the process).
struct Fresh {
    Fresh() { Replay::instance().reset(); }
    ~Fresh() { Replay::instance().reset(); }
};

} // namespace replaytest
