// Replay cost on a synthetic scene of typical size: 300 world chunk meshes, 60
// moving object meshes, 8 point lights, and 4 instanced meshes with 4,200 boxes
// (2,000 still, 1,500 debris of which a tenth move, 400 particles that all move,
// 300 stains that grow now and then); one chunk is remeshed every second.
//
// Recording (no GL): the recorder's work per stored frame and the frame memory per
// recorded second (counter "MiB_per_s"; kept GPU meshes come on top and depend on
// how often chunks and objects are remeshed).
// Playback (GL, needs a display such as xvfb-run): one Replay::render of the scene at
// 320 x 180 on the hidden window, playing (blending and uploads) and paused, and
// the same scene drawn live for comparison.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Renderer.h"
#include "render/gl.h"
#include "replay/Replay.h"

namespace {

constexpr int kChunks = 300;
constexpr int kObjects = 60;
constexpr int kLights = 8;
constexpr float kDisplayStep = 1.0f / 60.0f;

struct InstancedList {
    uint32_t vao = 0;
    std::vector<ModelInstance> boxes;
};

// The scene and its motion; vertex arrays are plain numbers unless GL meshes are given.
struct SyntheticScene {
    std::vector<uint32_t> chunkVaos;
    std::vector<uint32_t> objectVaos;
    std::vector<InstancedList> lists;
    int frame = 0;

    SyntheticScene() {
        for (int k = 0; k < kChunks; ++k) chunkVaos.push_back(1000u + static_cast<uint32_t>(k));
        for (int k = 0; k < kObjects; ++k) objectVaos.push_back(5000u + static_cast<uint32_t>(k));
        const int sizes[4] = {2000, 1500, 400, 300};
        for (int m = 0; m < 4; ++m) {
            InstancedList list;
            list.vao = 9000u + static_cast<uint32_t>(m);
            for (int k = 0; k < sizes[m]; ++k) {
                ModelInstance box;
                const float x = float(k % 50) * 0.8f - 20.0f;
                const float z = float(k / 50) * 0.8f - 20.0f;
                const glm::vec3 at(x, 0.2f * float(m), z);
                box.model = glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.2f));
                box.color = glm::vec4(0.3f + 0.1f * float(m), 0.5f, 0.4f, 1.0f);
                list.boxes.push_back(box);
            }
            lists.push_back(std::move(list));
        }
    }

    // Advances the motion by one captured frame.
    void step() {
        ++frame;
        if (frame % 30 == 0) chunkVaos[static_cast<size_t>(frame / 30) % chunkVaos.size()] += 100000u;  // a remesh
        std::vector<ModelInstance>& debris = lists[1].boxes;
        for (size_t k = static_cast<size_t>(frame % 10); k < debris.size(); k += 10) debris[k].model[3].y += 0.01f;
        for (ModelInstance& p : lists[2].boxes) p.model[3] += glm::vec4(0.02f, 0.03f, 0.0f, 0.0f);
        if (frame % 15 == 0) lists[3].boxes.push_back(lists[3].boxes.back());
    }

    glm::mat4 objectModel(int k) const {
        const float a = 0.05f * float(frame) + float(k);
        const glm::vec3 at(float(k % 10) * 2.0f - 10.0f, 0.5f, float(k / 10) * 2.0f - 6.0f);
        return glm::rotate(glm::translate(glm::mat4(1.0f), at), a, glm::vec3(0.0f, 1.0f, 0.0f));
    }

    // What the renderer would book for this frame (the first frame, or one after a
    // change, carries the list; an unchanged one is marked already held).
    void fill(RenderCapture& c, const std::vector<int32_t>& versions, std::vector<int32_t>& saved) const {
        c.sceneBegun = true;
        c.camera.eye = glm::vec3(0.0f, 2.0f, 12.0f);
        c.camera.view = glm::lookAt(c.camera.eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
        c.camera.proj = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.05f, 300.0f);
        c.lights.assign(kLights, PointLight{});
        for (uint32_t vao : chunkVaos) c.meshDraws.push_back({vao, 3072, glm::mat4(1.0f), glm::vec3(1.0f), 0});
        for (int k = 0; k < kObjects; ++k)
            c.meshDraws.push_back({objectVaos[static_cast<size_t>(k)], 36, objectModel(k), glm::vec3(1.0f), 0});
        for (size_t m = 0; m < lists.size(); ++m) {
            InstancedDrawRecord r;
            r.vao = lists[m].vao;
            r.version = versions[m];
            if (saved[m] != versions[m]) {
                r.hasData = true;
                r.data = lists[m].boxes;
                saved[m] = versions[m];
            }
            c.instancedDraws.push_back(std::move(r));
            c.shadowCasters.push_back(lists[m].vao);
        }
    }
};

// Records `seconds` of the scene at a 60 Hz display into the replay.
void recordScene(Replay& replay, Renderer& renderer, SyntheticScene& scene, float seconds) {
    std::vector<int32_t> versions(scene.lists.size(), 1);
    std::vector<int32_t> saved(scene.lists.size(), 0);
    replay.start(nullptr);
    const int displayed = static_cast<int>(seconds / kDisplayStep);
    for (int k = 0; k < displayed; ++k) {
        replay.beginFrame(renderer, kDisplayStep);
        if (renderer.capture) {
            scene.step();
            for (size_t m = 1; m < versions.size(); ++m) ++versions[m];  // all but the still list change
            scene.fill(*renderer.capture, versions, saved);
        }
        replay.storeFrame(renderer, FrameView{});
    }
}

void BM_RecordSyntheticScene(benchmark::State& state) {
    Replay& replay = Replay::instance();
    Renderer renderer;  // only its capture pointer is used
    double bytesPerSecond = 0.0;
    size_t frames = 0;
    for (auto _ : state) {
        SyntheticScene scene;
        recordScene(replay, renderer, scene, 10.0f);
        frames = replay.frames.size();
        bytesPerSecond = double(replay.frameBytes) / double(replay.recordTime);
        state.PauseTiming();
        replay.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames);
    state.counters["MiB_per_s"] = bytesPerSecond / 1048576.0;
    state.counters["MiB_per_120s"] = bytesPerSecond * 120.0 / 1048576.0;
    const auto perFrame = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["us_per_stored_frame"] = benchmark::Counter(double(frames) * double(state.iterations()), perFrame);
}
BENCHMARK(BM_RecordSyntheticScene)->Unit(benchmark::kMillisecond)->Iterations(3);

// Decoding the debris list forward through its chain, as playback does per frame.
void BM_DecodeForward(benchmark::State& state) {
    Replay& replay = Replay::instance();
    Renderer renderer;
    SyntheticScene scene;
    recordScene(replay, renderer, scene, 10.0f);
    replay.stopRecording();
    size_t n = 0;
    for (auto _ : state) {
        const ReplayFrame& f = replay.frames[n % replay.frames.size()];
        const FrameInstancedDraw& debris = f.instancedDraws[1];
        benchmark::DoNotOptimize(replay.decodeInstances(debris.vao, debris.blob.get()).data());
        ++n;
    }
    replay.reset();
}
BENCHMARK(BM_DecodeForward);

// ---------------------------------------------------------------------------
// Playback through the renderer
// ---------------------------------------------------------------------------

GLFWwindow* benchWindow() {
    static GLFWwindow* window = nullptr;
    static bool tried = false;
    if (tried) return window;
    tried = true;
    setenv("LP_NUM_THREADS", "0", 0);
    if (!glfwInit()) return nullptr;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(64, 64, "replay bench", nullptr, nullptr);
    if (!window) return nullptr;
    glfwMakeContextCurrent(window);
    if (!loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress))) window = nullptr;
    return window;
}

// A flat 8 m tile of 16 x 16 quads, like a chunk's ground.
void uploadTile(Mesh& mesh, const glm::vec3& origin) {
    std::vector<Vertex20> vertices;
    std::vector<uint32_t> indices;
    for (int z = 0; z <= 16; ++z)
        for (int x = 0; x <= 16; ++x) {
            Vertex20 v;
            v.pos[0] = origin.x + 0.5f * float(x);
            v.pos[1] = origin.y + 0.1f * std::sin(float(x + z));
            v.pos[2] = origin.z + 0.5f * float(z);
            v.normal[1] = 127;
            v.color[0] = 70;
            v.color[1] = 150;
            v.color[2] = 60;
            vertices.push_back(v);
        }
    for (uint32_t z = 0; z < 16; ++z)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t a = z * 17 + x;
            indices.insert(indices.end(), {a, a + 17, a + 1, a + 1, a + 17, a + 18});
        }
    mesh.upload(vertices, indices);
}

void BM_PlaybackRender(benchmark::State& state) {
    if (!benchWindow()) {
        state.SkipWithError("no OpenGL 3.3 context (run under xvfb-run)");
        return;
    }
    const bool paused = state.range(0) == 0;
    Renderer renderer;
    renderer.init();
    RenderTarget target;
    createRenderTarget(renderer, target, 320, 180);
    renderer.sceneFbo = target.fbo;

    // The synthetic scene with real meshes behind its vertex arrays.
    std::vector<Mesh> meshes(kChunks + kObjects);
    SyntheticScene scene;
    for (int k = 0; k < kChunks; ++k) {
        const glm::vec3 corner(float(k % 20) * 8.0f - 80.0f, 0.0f, float(k / 20) * 8.0f - 100.0f);
        uploadTile(meshes[static_cast<size_t>(k)], corner);
        scene.chunkVaos[static_cast<size_t>(k)] = meshes[static_cast<size_t>(k)].vao;
    }
    for (int k = 0; k < kObjects; ++k) {
        uploadTile(meshes[static_cast<size_t>(kChunks + k)], glm::vec3(-0.5f));
        scene.objectVaos[static_cast<size_t>(k)] = meshes[static_cast<size_t>(kChunks + k)].vao;
    }
    // Without remeshing: every vertex array stays a live mesh.
    Replay& replay = Replay::instance();
    {
        std::vector<int32_t> versions(scene.lists.size(), 1);
        std::vector<int32_t> saved(scene.lists.size(), 0);
        replay.start(nullptr);
        for (int k = 0; k < 240; ++k) {
            replay.beginFrame(renderer, kDisplayStep);
            if (renderer.capture) {
                for (ModelInstance& p : scene.lists[2].boxes) p.model[3] += glm::vec4(0.02f, 0.03f, 0.0f, 0.0f);
                ++scene.frame;
                ++versions[2];
                scene.fill(*renderer.capture, versions, saved);
            }
            replay.storeFrame(renderer, FrameView{});
        }
        replay.stopRecording();
    }
    replay.openViewer();
    replay.freeCamera = false;
    replay.playing = !paused;
    replay.seek(0.5f);
    if (state.range(0) != 2) {
        for (auto _ : state) {
            if (!paused) {
                replay.advance(kDisplayStep);
                if (!replay.playing) {
                    replay.seek(0.0f);
                    replay.playing = true;
                }
            }
            replay.render(renderer, 320, 180);
            // Reading one pixel waits until the frame is drawn.
            uint8_t pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            benchmark::DoNotOptimize(pixel[0]);
        }
    }
    replay.reset();

    // The same frame drawn live through the renderer, for comparison.
    if (state.range(0) == 2) {
        std::vector<InstancedMesh> instanced(scene.lists.size());
        for (size_t m = 0; m < instanced.size(); ++m) {
            instanced[m].create(renderer.cubeVbo, renderer.cubeIbo);
            instanced[m].setInstances(scene.lists[m].boxes.data(), static_cast<int32_t>(scene.lists[m].boxes.size()));
        }
        CameraView cam;
        cam.eye = glm::vec3(0.0f, 2.0f, 12.0f);
        cam.view = glm::lookAt(cam.eye, glm::vec3(0.0f), glm::vec3(0, 1, 0));
        cam.proj = glm::perspective(glm::radians(70.0f), 320.0f / 180.0f, 0.03f, 300.0f);
        auto drawAll = [&] {
            for (int k = 0; k < kChunks; ++k) renderer.drawMesh(meshes[static_cast<size_t>(k)], glm::mat4(1.0f));
            for (int k = 0; k < kObjects; ++k)
                renderer.drawMesh(meshes[static_cast<size_t>(kChunks + k)], scene.objectModel(k));
            for (InstancedMesh& m : instanced) renderer.drawInstanced(m);
        };
        for (auto _ : state) {
            instanced[2].setInstances(scene.lists[2].boxes.data(), static_cast<int32_t>(scene.lists[2].boxes.size()));
            renderer.beginShadowPass(glm::vec3(0.0f, 2.0f, 0.0f), 28.0f);
            drawAll();
            renderer.endShadowPass();
            renderer.beginScene(cam, 320, 180);
            drawAll();
            renderer.clearDepth();
            uint8_t pixel[4];
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            benchmark::DoNotOptimize(pixel[0]);
        }
        for (InstancedMesh& m : instanced) m.release();
    }
    for (Mesh& m : meshes) m.release();
    target.release();
    renderer.destroy();
}
// mode 1: playing, 0: paused, 2: the same scene drawn live (no replay) for comparison.
BENCHMARK(BM_PlaybackRender)->Arg(1)->Arg(0)->Arg(2)->ArgName("mode")->Unit(benchmark::kMillisecond);

} // namespace
