// Drawing the particle system: everything is an instance of the renderer's unit
// cube. Once per drawn frame the render walk calls `uploadInstances` (particles,
// debris and shapes rebuilt through one reused buffer; the stain ring sent only
// when it changed), then `draw` in the shadow pass (debris only) and in the lit
// pass. `debugDump` is the scenario tests' check for broken instances.
//
// Drawing changes nothing of the game: only the scratch buffer, the GPU meshes
// and the stains' upload flag.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "destruction/ParticleSystem.h"
#include "render/Renderer.h"

namespace {

constexpr float kInstanceLit = 1.0f;
constexpr float kInstanceGlowing = 3.0f;
constexpr float kMaxDrawnScale = 3.0f;     // m: a longer axis counts as broken
constexpr float kThinTrailWidth = 0.1f;    // shapes thinner than this may be long
constexpr int kMaxFxLines = 40;

void upload(InstancedMesh& mesh, const std::vector<ModelInstance>& instances) {
    if (mesh.vao != 0) mesh.setInstances(instances.data(), int32_t(instances.size()));
}

bool finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

float longestAxis(const glm::mat4& m) {
    return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

// Counts broken records and remembers the worst one's description.
struct BrokenCount {
    int count = 0;
    float worst = 0.0f;
    std::string* text = nullptr;

    // True when the record is broken.
    bool check(const char* name, const glm::mat4& m, bool mayBeLong) {
        const bool isFinite = finite(m);
        const float longest = isFinite ? longestAxis(m) : 0.0f;
        const bool broken = !isFinite || (!mayBeLong && longest > kMaxDrawnScale) || std::fabs(m[3][3] - 1.0f) > 0.01f;
        if (!broken) return false;
        count += 1;
        const float measure = isFinite ? longest : 1e9f;
        if (!isFinite || longest > worst) {
            worst = std::max(worst, measure);
            char line[192];
            std::snprintf(line, sizeof line, "%s escala=%.2f nan=%d pos=(%.1f %.1f %.1f) w=%.2f", name, measure,
                          isFinite ? 0 : 1, m[3][0], m[3][1], m[3][2], m[3][3]);
            *text = line;
        }
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------
void ParticleSystem::buildParticleInstances(std::vector<ModelInstance>& out) const {
    for (const Particle& p : particles) {
        const float speed = glm::length(p.velocity);
        if (!std::isfinite(speed) || !std::isfinite(p.position.x + p.position.y + p.position.z) ||
            !std::isfinite(p.size)) {
            continue;
        }
        const float s = p.size;
        ModelInstance instance;
        const bool stretches = p.blood || (p.emissive && !p.fire);
        if (stretches && speed > 2.0f && speed < 500.0f) {
            // Along its motion, at most four sizes long.
            const glm::vec3 d = p.velocity / speed;
            glm::vec3 c1, c2;
            crossAxes(d, c1, c2);
            instance.model[0] = glm::vec4(c1 * (0.75f * s), 0.0f);
            instance.model[1] = glm::vec4(c2 * (0.75f * s), 0.0f);
            instance.model[2] = glm::vec4(d * (s * std::min(1.0f + 0.35f * speed, 4.0f)), 0.0f);
        } else {
            instance.model[0] = glm::vec4(s, 0.0f, 0.0f, 0.0f);
            instance.model[1] = glm::vec4(0.0f, s, 0.0f, 0.0f);
            instance.model[2] = glm::vec4(0.0f, 0.0f, s, 0.0f);
        }
        instance.model[3] = glm::vec4(p.position, 1.0f);
        instance.color = glm::vec4(p.color, p.emissive ? kInstanceGlowing : kInstanceLit);
        out.push_back(instance);
    }
}

void ParticleSystem::buildDebrisInstances(std::vector<ModelInstance>& out) const {
    for (const std::unique_ptr<DebrisChunk>& chunk : debris) {
        ModelInstance instance;
        const glm::vec3 edges = 2.0f * chunk->halfSize * chunk->shapeScale;
        instance.model = chunk->transform;
        instance.model[0] *= edges.x;
        instance.model[1] *= edges.y;
        instance.model[2] *= edges.z;
        instance.color = glm::vec4(chunk->color, kInstanceLit);
        out.push_back(instance);
    }
}

void ParticleSystem::buildFxInstances(std::vector<ModelInstance>& out) const {
    for (const FxShape& shape : fxShapes) {
        ModelInstance instance = shape.instance;
        if (shape.maxLife > 0.0f) {
            // Narrows to a quarter of its width as it dies.
            const float k = std::clamp(shape.life / shape.maxLife, 0.0f, 1.0f) * 0.75f + 0.25f;
            instance.model[0] *= k;
            instance.model[1] *= k;
        }
        out.push_back(instance);
    }
}

void ParticleSystem::uploadInstances() {
    scratch.clear();
    buildParticleInstances(scratch);
    upload(particleMesh, scratch);
    scratch.clear();
    buildDebrisInstances(scratch);
    upload(debrisMesh, scratch);
    scratch.clear();
    buildFxInstances(scratch);
    upload(fxMesh, scratch);
    if (stainsDirty) {
        upload(stainMesh, stains);
        stainsDirty = false;
    }
}

void ParticleSystem::draw(Renderer& renderer, bool debrisOnly) {
    const auto drawMesh = [&renderer](InstancedMesh& mesh) {
        if (mesh.vao != 0) renderer.drawInstanced(mesh);
    };
    drawMesh(debrisMesh);
    if (debrisOnly) return;
    drawMesh(stainMesh);
    drawMesh(particleMesh);
    drawMesh(fxMesh);
}

// ---------------------------------------------------------------------------
// The instance check of the scenario tests
// ---------------------------------------------------------------------------
int ParticleSystem::debugDump(std::string& text) const {
    static int fxLines = 0;  // over the whole run
    BrokenCount broken;
    broken.text = &text;

    for (const Stain& stain : stains) broken.check("mancha", stain.model, false);

    for (const FxShape& shape : fxShapes) {
        const glm::mat4& m = shape.instance.model;
        const bool thin = glm::length(glm::vec3(m[0])) < kThinTrailWidth;
        if (!broken.check("fx", m, thin) || fxLines >= kMaxFxLines) continue;
        fxLines += 1;
        const glm::vec4& c = shape.instance.color;
        std::printf("  fx: c0=%.2f c1=%.2f c2=%.2f life=%.3f max=%.3f color=(%.2f %.2f %.2f %.1f)\n",
                    glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])), shape.life,
                    shape.maxLife, c.r, c.g, c.b, c.a);
    }

    std::vector<ModelInstance> chunks;
    chunks.reserve(debris.size());
    buildDebrisInstances(chunks);
    for (const ModelInstance& chunk : chunks) broken.check("pedazo", chunk.model, false);

    for (const Particle& p : particles) {
        if (std::isfinite(p.size) && p.size <= kMaxDrawnScale && std::isfinite(p.velocity.x) &&
            std::isfinite(p.position.x)) {
            continue;
        }
        broken.count += 1;
        char line[192];
        std::snprintf(line, sizeof line, "particula size=%.2f v=(%.1f %.1f %.1f) blood=%d emis=%d fire=%d", p.size,
                      p.velocity.x, p.velocity.y, p.velocity.z, p.blood ? 1 : 0, p.emissive ? 1 : 0, p.fire ? 1 : 0);
        text = line;
    }
    return broken.count;
}
