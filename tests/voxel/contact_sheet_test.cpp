// Contact sheet of the people and weapon models, drawn on the CPU: each model's
// mesh goes through a small orthographic z-buffer rasteriser into one cell of a
// sheet, the sheet is written as a 24-bit BMP into the test's temporary folder and
// read back, and every cell must hold a drawn model. This proves that every builder
// gives a visible mesh (and leaves a picture to look at) without a GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "app/bmp_capture.h"
#include "voxel/BodyPartModels.h"
#include "voxel/PersonLook.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "voxel/WeaponModels.h"
#include "support/scratch_folder.h"

namespace {

// Collects named cells of meshes, fits and shades each one into its own square of a single
// picture, and counts the pixels that differ from the background after a trip through a BMP file.
// personCell() and modelCell() do the meshing, so a Cell owns its geometry and the voxel model can
// be dropped or rebuilt afterwards. drawCell() then works on the shared colour and depth buffers
// of Sheet, clipped to its square. The test flips the rows for writeBmp, and readBmp flips them
// back, so the count uses the same cell positions as the drawing.
constexpr int kCell = 128;
constexpr int kColumns = 8;
// Serves both as the fill of a fresh sheet and as the test for an undrawn pixel after read-back,
// so the drawing must not produce exactly this colour.
const uint8_t kBackground[3] = {40, 44, 52};

// One mesh placed in the sheet cell's world (metres).
struct Placed {
    // The offset is added to the vertices before the cell's rotation, so the parts of a person
    // turn together about the cell's origin instead of each about its own centre.
    MeshData mesh;
    glm::vec3 offset = glm::vec3(0.0f);
};

struct Cell {
    std::string name;
    std::vector<Placed> meshes;
    float yaw = 0.5f;    // radians about y
    float pitch = 0.25f; // radians about x
};

// Meshes each skeleton part on its own and places it by its centre scaled with kSkeletonUnit,
// because a part's mesh is centred on its own origin. The cell's two angles replace the defaults
// in Cell.
Cell personCell(const std::string& name, const PersonLook& look) {
    Cell cell{name, {}, 0.45f, 0.2f};
    for (int part = 0; part < kSkeletonPartCount; ++part) {
        VoxelModel m;
        buildBodyPartModel(m, part, look);
        Placed p;
        m.buildMesh(p.mesh);
        p.offset = skeletonPart(part).center * kSkeletonUnit;
        cell.meshes.push_back(std::move(p));
    }
    return cell;
}

// One mesh at the origin, turned further round than a person. The mesh is built here, so the
// caller may reuse m for the next model without changing this cell.
Cell modelCell(const std::string& name, const VoxelModel& m) {
    Cell cell{name, {}, -1.1f, 0.35f};
    Placed p;
    m.buildMesh(p.mesh);
    cell.meshes.push_back(std::move(p));
    return cell;
}

// The sheet in RGBA, top row first.
struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<float> depth;

    Sheet(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4), depth(size_t(w) * size_t(h)) {
        for (size_t i = 0; i < depth.size(); ++i) {
            rgba[i * 4 + 0] = kBackground[0];
            rgba[i * 4 + 1] = kBackground[1];
            rgba[i * 4 + 2] = kBackground[2];
            rgba[i * 4 + 3] = 255;
            // Larger z is nearer in this view, so the buffer starts far below any model's depth
            // and the first triangle to cover a pixel wins.
            depth[i] = -1e30f;
        }
    }
};

// Yaw about y comes first, then pitch about x; swapping them would tilt the model sideways. A yaw
// of a quarter turn takes (1, 0, 0) to (0, 0, -1). A positive pitch lowers points with positive z
// and brings high points nearer, so the model is seen from slightly above.
glm::vec3 rotate(const glm::vec3& p, float yaw, float pitch) {
    const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const glm::vec3 a(cy * p.x + sy * p.z, p.y, -sy * p.x + cy * p.z);
    return {a.x, cp * a.y - sp * a.z, sp * a.y + cp * a.z};
}

// Twice the signed area of the triangle a, b, p: the sign tells on which side of the line a-b the
// point lies. For a = (0, 0), b = (1, 0), p = (0, 1) it is 1.
float edge(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Orthographic view toward -z after the cell's rotation, scaled to fit the cell.
void drawCell(Sheet& sheet, const Cell& cell, int cellX, int cellY) {
    // Bounds are taken after the rotation, since the fit depends on the outline as seen, not on
    // the model's own box.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const Placed& p : cell.meshes)
        for (const MeshVertex& v : p.mesh.vertices) {
            const glm::vec3 r = rotate(glm::vec3(v.pos[0], v.pos[1], v.pos[2]) + p.offset, cell.yaw, cell.pitch);
            lo = glm::min(lo, glm::vec2(r));
            hi = glm::max(hi, glm::vec2(r));
        }
    // Without a single vertex the bounds stay inverted. The cell is left as background and the
    // pixel count of the test reports it.
    if (lo.x > hi.x) return;
    const glm::vec2 extent = hi - lo;
    // The longer side becomes 0.86 * 128, about 110 pixels, which leaves some 9 pixels free at
    // either end. The tiny lower limit keeps a model without extent from dividing by zero.
    const float scale = 0.86f * float(kCell) / std::max({extent.x, extent.y, 1e-6f});
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.6f));
    auto toScreen = [&](const glm::vec3& r) {
        // Rows count downward while y points up, hence the minus on y. Depth stays unscaled
        // because it is only compared with other depths of the same cell.
        return glm::vec3(float(cellX) + kCell * 0.5f + (r.x - centre.x) * scale,
                         float(cellY) + kCell * 0.5f - (r.y - centre.y) * scale, r.z);
    };
    for (const Placed& p : cell.meshes) {
        const auto& verts = p.mesh.vertices;
        const auto& idx = p.mesh.indices;
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const MeshVertex* tri[3] = {&verts[idx[t]], &verts[idx[t + 1]], &verts[idx[t + 2]]};
            glm::vec3 s[3];
            for (int k = 0; k < 3; ++k)
                s[k] = toScreen(rotate(glm::vec3(tri[k]->pos[0], tri[k]->pos[1], tri[k]->pos[2]) + p.offset,
                                       cell.yaw, cell.pitch));
            // The sign depends on the winding on screen. Triangles facing away are drawn too; the
            // depth test hides them behind nearer ones.
            const float area = edge(glm::vec2(s[0]), glm::vec2(s[1]), glm::vec2(s[2]));
            // A face seen edge-on covers no pixels, and its area is the divisor of the weights
            // below.
            if (std::fabs(area) < 1e-9f) continue;
            // Normals are stored as signed bytes with 127 for one, so the division restores unit
            // length. They are rotated like the positions but get no offset, being directions.
            const glm::vec3 n = rotate(glm::vec3(tri[0]->normal[0], tri[0]->normal[1], tri[0]->normal[2]) / 127.0f,
                                       cell.yaw, cell.pitch);
            const float lit = 0.35f + 0.65f * std::max(0.0f, glm::dot(n, light));
            // One brightness for the whole triangle, the mean of its corners: 255, 255 and 107
            // give 617 / 765, about 0.81.
            const float ao = float(tri[0]->ao + tri[1]->ao + tri[2]->ao) / (3.0f * 255.0f);
            // Clamping to the cell as well as to the triangle keeps a model out of its neighbour's
            // square, where stray pixels would count as that model's.
            const int x0 = std::max(cellX, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
            const int x1 = std::min(cellX + kCell - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
            const int y0 = std::max(cellY, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
            const int y1 = std::min(cellY + kCell - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const glm::vec2 q(float(x) + 0.5f, float(y) + 0.5f);
                    // Each weight belongs to the corner opposite its edge. Dividing by the signed
                    // area makes the weights positive inside for either winding, so one test
                    // serves front and back faces.
                    const float w0 = edge(glm::vec2(s[1]), glm::vec2(s[2]), q) / area;
                    const float w1 = edge(glm::vec2(s[2]), glm::vec2(s[0]), q) / area;
                    const float w2 = 1.0f - w0 - w1;
                    if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
                    const float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                    const size_t i = size_t(y) * size_t(sheet.width) + size_t(x);
                    // Equal depth keeps the pixel already drawn, so the order of the triangles
                    // settles ties.
                    if (z <= sheet.depth[i]) continue;
                    sheet.depth[i] = z;
                    for (int c = 0; c < 3; ++c)
                        sheet.rgba[i * 4 + size_t(c)] = uint8_t(std::min(255.0f, float(tri[0]->color[c]) * lit * ao));
                    // Never the background colour, so the read-back count is exact.
                    if (sheet.rgba[i * 4] == kBackground[0] && sheet.rgba[i * 4 + 1] == kBackground[1] &&
                        sheet.rgba[i * 4 + 2] == kBackground[2])
                        sheet.rgba[i * 4] ^= 1;
                }
        }
    }
}

// A 24-bit BMP read back as RGB rows, top row first; empty on any mismatch.
std::vector<uint8_t> readBmp(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The two BMP headers take 14 + 40 bytes, and byte 28 holds the bits per pixel. Returning here
    // leaves width and height as the caller set them.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24) return {};
    auto le32 = [&file](size_t o) {
        return uint32_t(file[o]) | uint32_t(file[o + 1]) << 8 | uint32_t(file[o + 2]) << 16 | uint32_t(file[o + 3]) << 24;
    };
    const uint32_t offset = le32(10);
    width = int(le32(18));
    height = int(le32(22));
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and occupies
    // 16.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (width <= 0 || height <= 0 || offset + stride * size_t(height) > file.size()) return {};
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = file.data() + offset + size_t(height - 1 - y) * stride; // stored bottom-up
        // Pixels are stored blue, green, red, so channel c is read from position 2 - c.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = row[x * 3 + 2 - c];
    }
    return rgb;
}

} // namespace

TEST(ContactSheet, EveryPersonAndWeaponModelDrawsVisibly) {
    // A fixed seed, set before the first random look, lets looks drawn from this generator repeat
    // from run to run. Adding a random cell in the middle shifts the ones after it.
    rng() = 0xC0FFEE;
    std::vector<Cell> cells;
    cells.push_back(personCell("civilian", randomPersonLook(false)));
    cells.push_back(personCell("soldier", soldierLook()));
    cells.push_back(personCell("zombie", randomPersonLook(true)));
    cells.push_back(personCell("bloater", zombieLook(ZombieBloater)));
    cells.push_back(personCell("swat", personLookForKind(KindSwat)));
    PersonLook masked = randomPersonLook(false);
    masked.headwear = 11;
    masked.garment = 3;
    masked.bloodOnClothes = 2;
    cells.push_back(personCell("pumpkin butcher", masked));
    for (const int kind : {KindTerrorist, KindGangMember, KindJunkie, KindHostage})
        cells.push_back(personCell("kind " + std::to_string(kind), personLookForKind(kind)));
    // The customisation's outfits: garments, vests and prints.
    for (int garment = 1; garment <= 9; ++garment) {
        PersonLook look = randomPersonLook(false);
        look.headwear = 0;
        look.garment = garment;
        cells.push_back(personCell("garment " + std::to_string(garment), look));
    }
    for (int i = 1; i <= 6; ++i) {
        PersonLook look = randomPersonLook(false);
        look.headwear = 0;
        look.gearColor = {0.2f, 0.24f, 0.16f};
        // The first two outfits show vests 1 and 2, the other four show patterns 1 to 4 on shirt
        // and trousers. Outfit 5, for example, has pattern 3, face paint 4 and gloves 1.
        if (i <= 2) look.vest = i;
        else look.shirtPattern = look.trousersPattern = i - 2;
        look.facePaint = i - 1;
        look.gloves = i % 4;
        cells.push_back(personCell("outfit " + std::to_string(i), look));
    }
    // Heads seen closer, one per headwear and mask.
    for (int headwear = 1; headwear <= 13; ++headwear) {
        PersonLook look = randomPersonLook(false);
        look.headwear = headwear;
        look.gearColor = {0.25f, 0.3f, 0.45f};
        VoxelModel head;
        buildBodyPartModel(head, PartHead, look);
        Cell cell = modelCell("headwear " + std::to_string(headwear), head);
        // Replaces the weapon angles set by modelCell(). With the head alone in the cell, the fit
        // in drawCell() enlarges it far beyond its size on a whole person.
        cell.yaw = 0.5f;
        cell.pitch = 0.2f;
        cells.push_back(std::move(cell));
    }
    for (int id = 0; id < kBuiltinWeaponModelCount; ++id) {
        VoxelModel m;
        buildWeaponTypeModel(m, id);
        cells.push_back(modelCell("weapon " + std::to_string(id), m));
    }
    VoxelModel part;
    buildRpgLauncherModel(part, false);
    cells.push_back(modelCell("rpg unloaded", part));
    buildMinigunPartModel(part, true);
    cells.push_back(modelCell("minigun barrels", part));
    buildMinigunPartModel(part, false);
    cells.push_back(modelCell("minigun housing", part));

    // Rounds up so that a partly filled last row gets its space: 41 cells need (41 + 7) / 8 = 6
    // rows.
    const int rows = (int(cells.size()) + kColumns - 1) / kColumns;
    Sheet sheet(kColumns * kCell, rows * kCell);
    for (size_t i = 0; i < cells.size(); ++i)
        drawCell(sheet, cells[i], int(i % kColumns) * kCell, int(i / kColumns) * kCell);

    // writeBmp wants the bottom row first.
    std::vector<uint8_t> bottomUp(sheet.rgba.size());
    const size_t rowBytes = size_t(sheet.width) * 4;
    for (int y = 0; y < sheet.height; ++y)
        std::copy_n(sheet.rgba.data() + size_t(y) * rowBytes, rowBytes,
                    bottomUp.data() + size_t(sheet.height - 1 - y) * rowBytes);
    const ScratchFolder scratch;
    const std::string path = picturePath(scratch, "person_weapon_models.bmp");
    ASSERT_TRUE(writeBmp(path, bottomUp.data(), sheet.width, sheet.height));
    std::printf("contact sheet: %s\n", path.c_str());

    // Zeros make a header that readBmp() rejects show up as a size mismatch just below.
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = readBmp(path, width, height);
    ASSERT_EQ(width, sheet.width);
    ASSERT_EQ(height, sheet.height);
    for (size_t i = 0; i < cells.size(); ++i) {
        const int cx = int(i % kColumns) * kCell, cy = int(i / kColumns) * kCell;
        int drawn = 0;
        for (int y = cy; y < cy + kCell; ++y)
            for (int x = cx; x < cx + kCell; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                drawn += !(p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2]);
            }
        // A thin weapon seen from the side still covers a few percent of its cell.
        EXPECT_GT(drawn, kCell * kCell / 50) << cells[i].name;
    }
}
