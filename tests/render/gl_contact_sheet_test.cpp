// Contact sheet on the real renderer: a civilian, a soldier and a zombie (head
// and chest) and each of the 30 built-in weapons, each drawn into its own
// preview cell and read back. Every cell must show its model over the
// background; the sheet is written as a BMP for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/bmp_capture.h"
#include "gl_context.h"
#include "render/Renderer.h"
#include "voxel/BodyPartModels.h"
#include "voxel/PersonLook.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "voxel/WeaponModels.h"
#include "support/scratch_folder.h"

namespace {

constexpr int kCell = 48;
constexpr int kColumns = 8;
const glm::vec4 kBackground{0.1f, 0.1f, 0.1f, 1.0f};

struct Cell {
    std::string name;
    VoxelModel model;
    float yaw = 0.3f;  // people face the camera; weapons lie along z and are turned side-on
};

// Centres the mesh on the origin and scales its largest side to 1.5 m, so it
// spans most of the cell.
glm::mat4 framing(const MeshData& mesh) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
        const glm::vec3 p(v.pos[0], v.pos[1], v.pos[2]);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 size = hi - lo;
    const float largest = std::max(size.x, std::max(size.y, size.z));
    const float scale = largest > 0.0f ? 1.5f / largest : 1.0f;
    return glm::scale(glm::mat4(1.0f), glm::vec3(scale)) * glm::translate(glm::mat4(1.0f), -(lo + hi) * 0.5f);
}

}  // namespace

TEST(GlContactSheet, PeopleAndWeaponsAllShowUp) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    RenderTarget target;
    ASSERT_TRUE(createRenderTarget(renderer, target, kCell, kCell));

    std::vector<Cell> cells;
    rng() = 12345;
    const PersonLook looks[] = {randomPersonLook(false), soldierLook(), zombieLook(0)};
    const char* lookNames[] = {"civil", "soldado", "zombie"};
    for (int i = 0; i < 3; ++i) {
        for (int part : {PartHead, PartChest}) {
            Cell cell;
            cell.name = std::string(lookNames[i]) + "_" + std::to_string(part);
            buildBodyPartModel(cell.model, part, looks[i]);
            cells.push_back(std::move(cell));
        }
    }
    for (int id = 0; id < 30; ++id) {
        Cell cell;
        cell.name = "arma_" + std::to_string(id);
        cell.yaw = 1.27f;
        buildWeaponTypeModel(cell.model, id);
        cells.push_back(std::move(cell));
    }

    const int rows = int(cells.size() + kColumns - 1) / kColumns;
    std::vector<uint8_t> sheet(size_t(kColumns * kCell) * size_t(rows * kCell) * 4, 0);
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(cells[i].name);
        MeshData data;
        cells[i].model.buildMesh(data);
        ASSERT_FALSE(data.indices.empty());
        Mesh mesh;
        mesh.upload(data.vertices, data.indices);
        const glm::mat4 model = glm::rotate(glm::mat4(1.0f), cells[i].yaw, glm::vec3(0, 1, 0)) * framing(data);
        renderer.renderPreview(target, mesh, model, glm::vec3(0.0f, 0.4f, 2.6f), 35.0f, kBackground, nullptr);
        const std::vector<uint8_t> px = testgl::readPixels(target.fbo, kCell, kCell);
        mesh.release();

        int drawn = 0;
        for (int p = 0; p < kCell * kCell; ++p) {
            const int r = px[size_t(p) * 4], g = px[size_t(p) * 4 + 1], b = px[size_t(p) * 4 + 2];
            drawn += std::abs(r - 26) + std::abs(g - 26) + std::abs(b - 26) > 12;
        }
        EXPECT_GT(drawn, kCell * kCell / 100) << "the cell shows only the background";

        const int cx = int(i) % kColumns, cy = rows - 1 - int(i) / kColumns;  // bottom row first
        for (int y = 0; y < kCell; ++y) {
            std::copy_n(px.begin() + y * kCell * 4, kCell * 4,
                        sheet.begin() + (size_t(cy * kCell + y) * size_t(kColumns * kCell) + size_t(cx * kCell)) * 4);
        }
    }
    const ScratchFolder scratch;
    const std::string path = picturePath(scratch, "contact_sheet.bmp");
    EXPECT_TRUE(writeBmp(path, sheet.data(), kColumns * kCell, rows * kCell));
    std::printf("hoja de contactos: %s\n", path.c_str());

    target.release();
    renderer.destroy();
}
