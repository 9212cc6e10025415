// The head: a 16-voxel cube (grid columns 2..17) with ear columns on both sides,
// painted layer by layer (brain, skull, flesh and eyes inside; mask, headwear, role
// features, hair, skin, face and face paint on the surface), then rounded into a
// head whose inner layers follow the new surface.
//
// Cube frame: column c = x - 2 from the figure's right to its left, row y bottom to
// top, layer z back (0) to face (15); n is a voxel's depth in the cube.
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "voxel/BodyPaint.h"
#include "voxel/BodyPartModels.h"

namespace body {
namespace {

// The shaping code below writes half of this size as 8.0 and 7.5, so those numbers must change
// with it.
constexpr int kCube = 16;
constexpr int kEarLeft = 0, kEarRight = 18; // first grid column of each ear pair

// Used twice: faceFeature leaves these cells empty on the surface, and buildHead puts the eyes
// behind them. A change here moves socket and eye together.
bool eyePosition(int c, int y) {
    return (y == 8 || y == 9) && ((c >= 3 && c <= 4) || (c >= 11 && c <= 12));
}
// Two columns deep on each side, so a cover that uses this test also wraps onto the outer columns
// of the face.
bool onSide(int c) { return c <= 1 || c >= 14; }
bool onBackLayers(int z) { return z <= 1; }
bool frontLayer(int z) { return z == kCube - 1; }

// What the surface rules decided for one voxel.
struct Surface {
    // Stays false when a cover does not reach the voxel, which sends paintSurface on to the next
    // rule.
    bool painted = false;
    uint8_t material = MatSkin;
    glm::vec3 colour = glm::vec3(0.0f);
};

Surface paint(uint8_t material, const glm::vec3& colour) { return {true, material, colour}; }

// Headwear 1..5 of a customised look; unpainted when the voxel is not covered.
Surface headwearCover(const PersonLook& look, int x, int c, int y, int z) {
    const glm::vec3 gear = look.gearColor;
    const bool front = frontLayer(z);
    switch (look.headwear) {
    case 1: // cap
        if (y >= 12 || (y >= 10 && onBackLayers(z))) {
            // Only rows 12 and 13 of the face get the darker shade, which suggests the peak
            // without any voxel standing out.
            const float peak = (front && y <= 13) ? 0.65f : 1.0f;
            return paint(MatCloth, jit(look, gear * peak, x, y, z, 0.07f));
        }
        break;
    case 2: // beanie
        if (y >= 10) return paint(MatCloth, jit(look, gear * (y <= 11 ? 0.8f : 1.0f), x, y, z, 0.07f));
        break;
    case 3: // balaclava
        if (!(front && (y == 8 || y == 9) && c >= 2 && c <= 13)) return paint(MatCloth, jit(look, gear, x, y, z, 0.07f));
        break;
    case 4: // helmet
        // The same cells as helmetCovers, written out here; keep the two alike if customised and
        // role helmets are to match.
        if (y >= 12 || (onBackLayers(z) && y >= 6) || (onSide(c) && y >= 8))
            return paint(MatMetal, jit(look, gear, x, y, z, 0.07f));
        break;
    case 5: // hood
        if (y >= 12 || ((onBackLayers(z) || onSide(c)) && y >= 4))
            return paint(MatCloth, jit(look, look.shirt * 0.9f, x, y, z, 0.07f));
        break;
    default:
        break;
    }
    return {};
}

bool helmetCovers(int c, int y, int z) { return y >= 12 || (onBackLayers(z) && y >= 6) || (onSide(c) && y >= 8); }

// The features of the random people's roles (headwear -1).
Surface roleFeatures(const PersonLook& look, int x, int c, int y, int z) {
    const bool front = frontLayer(z);
    switch (look.kind) {
    case KindSoldier:
        if (helmetCovers(c, y, z)) return paint(MatMetal, jit(look, look.hair, x, y, z, 0.05f));
        break;
    case KindTerrorist:
        if (!(front && (y == 8 || y == 9) && c >= 2 && c <= 13)) return paint(MatCloth, jit(look, look.hair, x, y, z, 0.08f));
        break;
    case KindGangMember:
        if (front && y <= 5) {
            // One dot per 2x2 block, in every third block, moved two columns per pair of rows: x =
            // 6 and 12 in row 0, x = 2, 8 and 14 in row 2.
            const bool dot = (2 * (y / 2) + x / 2) % 3 == 0 && x % 2 == 0 && y % 2 == 0;
            return paint(MatCloth, dot ? jit(look, glm::vec3(0.9f), x, y, z, 0.06f) : jit(look, look.gearColor, x, y, z, 0.06f));
        }
        // Comes after the face cloth, so the cloth keeps the outer face columns in rows 4 and 5,
        // where both would apply.
        if (y >= 12 || ((onBackLayers(z) || onSide(c)) && y >= 4))
            return paint(MatCloth, jit(look, look.shirt * 0.9f, x, y, z, 0.06f));
        break;
    case KindJunkie:
        if (front && (y == 6 || y == 7) && ((c >= 2 && c <= 5) || (c >= 10 && c <= 13)))
            return paint(MatSkin, jit(look, look.skin * glm::vec3(0.55f, 0.48f, 0.58f), x, y, z, 0.05f));
        break;
    case KindHostage:
        if (front && y >= 3 && y <= 5 && c >= 2 && c <= 13) return paint(MatCloth, jit(look, look.gearColor, x, y, z, 0.04f));
        break;
    case KindSwat:
        if (helmetCovers(c, y, z)) return paint(MatMetal, jit(look, look.hair, x, y, z, 0.05f));
        // The helmet already took the outer columns in these rows, so what remains outside the two
        // lenses is the dark bridge at columns 6..9.
        if (front && (y == 8 || y == 9)) {
            if ((c >= 2 && c <= 5) || (c >= 10 && c <= 13)) return paint(MatEye, glm::vec3(0.1f, 0.16f, 0.2f));
            return paint(MatCloth, glm::vec3(0.03f));
        }
        // With the helmet and the eye rows handled above, this covers every voxel left on the
        // surface, so no hair or skin shows on this kind.
        if (y <= 7 || (front && (y == 10 || y == 11))) return paint(MatCloth, jit(look, look.gearColor, x, y, z, 0.05f));
        break;
    default:
        break;
    }
    return {};
}

// Which surface voxels can show hair, given what covers the head.
bool hairShows(const PersonLook& look, int c, int y, int z) {
    const int hw = look.headwear;
    if (hw == 3) return false; // a balaclava hides it all
    // No headwear, the role looks and the two masks that cover only part of the head keep the
    // whole haircut; the rest keep hair low on the back and in two side rows.
    const bool fullCut = hw <= 0 || hw == 8 || hw == 10 || hw > 13;
    if (fullCut) return y >= 14 || (onBackLayers(z) && y >= 6) || (onSide(c) && y >= 10);
    return (onBackLayers(z) && y >= 6) || (onSide(c) && (y == 10 || y == 11));
}

bool hostileFace(const PersonLook& look) { return look.zombie || (look.armed && look.kind != KindHostage); }

// Face features of a front skin voxel; false leaves the voxel empty (an eye socket).
bool faceFeature(const PersonLook& look, int x, int c, int y, int z, Surface& s) {
    const glm::vec3 skin = look.skin;
    if (eyePosition(c, y)) return false;
    const bool innerBrow = c == 5 || c == 10;
    // Dropping the inner end of each brow by one row, columns 5 and 10 from row 11 to row 10,
    // gives a frown.
    const int browRow = (innerBrow && hostileFace(look)) ? 10 : 11;
    if (y == browRow && ((c >= 2 && c <= 5) || (c >= 10 && c <= 13))) {
        s = paint(MatHair, jit(look, look.hair * 0.85f, x, y, z, 0.05f));
        return true;
    }
    if (c >= 7 && c <= 8 && (y == 6 || y == 7)) {
        // The factor 1.08 can push a light skin colour above 1, hence the clamp.
        s.colour = jit(look, clamp01(skin * (y == 6 ? 0.78f : 1.08f)), x, y, z, 0.05f);
        return true;
    }
    if (look.zombie) {
        // The open mouth is six columns wide and three rows high without its lower corners.
        // Zombies return after it, so the lip rules below do not apply to them.
        if (c >= 5 && c <= 10 && y >= 2 && y <= 4 && !(y == 2 && (c == 5 || c == 10))) {
            const bool tooth = (y == 2 && c == 7) || (y == 4 && (c == 6 || c == 9));
            s.colour = jit(look, tooth ? glm::vec3(0.82f, 0.78f, 0.6f) : glm::vec3(0.2f, 0.03f, 0.03f), x, y, z, 0.05f);
        }
        return true;
    }
    if (y == 4 && c >= 6 && c <= 9)
        s.colour = jit(look, (0.45f * skin + glm::vec3(0.2475f, 0.077f, 0.0715f)) * 0.75f, x, y, z, 0.05f);
    else if (y == 3 && c >= 7 && c <= 8)
        s.colour = jit(look, 0.65f * skin + glm::vec3(0.2625f, 0.133f, 0.126f), x, y, z, 0.05f);
    return true;
}

// Face paint of a customised look over a skin voxel of the surface.
void facePaint(const PersonLook& look, int x, int c, int y, int z, Surface& s) {
    const bool front = frontLayer(z);
    const bool side = onSide(c);
    switch (look.facePaint) {
    case 1: { // skull
        glm::vec3 col(0.92f, 0.9f, 0.86f);
        if (front && y >= 8 && y <= 11) col = glm::vec3(0.04f);
        else if (front && c >= 6 && c <= 9 && (y == 6 || y == 7)) col = glm::vec3(0.04f);
        else if (front && (y == 4 || y == 5) && c >= 2 && c <= 13) col = (x % 2 == 1) ? glm::vec3(0.04f) : glm::vec3(0.95f);
        s.colour = jit(look, col, x, y, z, 0.05f);
        break;
    }
    case 2: { // camouflage in diagonal bands
        // Dividing x + y by 3 makes bands that slant one column per row, and the coarse y and z
        // steps break them into patches. All voxels of a patch share one hash and so one shade.
        const float u = voxelHash((x + y) / 3, y / 2, z / 3, layerKey(look, LayerFaceCamo, 3));
        const glm::vec3 col = u < 0.33f ? glm::vec3(0.16f, 0.22f, 0.1f)
                              : u < 0.66f ? glm::vec3(0.06f, 0.07f, 0.05f) : glm::vec3(0.3f, 0.25f, 0.15f);
        s.colour = jit(look, col, x, y, z, 0.05f);
        break;
    }
    case 3: { // war paint
        // On the face the stripe skips columns 6..9, where the nose is, and then runs on over the
        // sides.
        const bool stripe = (y == 6 || y == 7) && ((front && (c < 6 || c > 9)) || (!front && side));
        const bool chin = front && y <= 3 && c >= 6 && c <= 9;
        if (stripe || chin) s.colour = jit(look, glm::vec3(0.7f, 0.06f, 0.05f), x, y, z, 0.05f);
        break;
    }
    case 4: { // eye black
        const bool mark = (front && (y == 6 || y == 7 || y == 10 || y == 11)) || (!front && side && (y == 8 || y == 9));
        if (mark) s.colour = jit(look, glm::vec3(0.05f), x, y, z, 0.05f);
        break;
    }
    case 5: { // blood, heaviest low on the face
        // The chance falls by 0.1 for every two rows up: 1.05 in rows 0 and 1, 0.75 in rows 6 and
        // 7, 0.35 in rows 14 and 15. The hash uses the same halved row, so spots are two voxels
        // tall.
        const float p = 0.35f + 0.1f * float(7 - y / 2);
        if (voxelHash(x, y / 2, z, layerKey(look, LayerFaceBlood, 3)) < p)
            s.colour = jit(look, 0.15f * look.skin + glm::vec3(0.3825f, 0.017f, 0.017f), x, y, z, 0.05f);
        break;
    }
    default:
        break;
    }
}

// The surface rules, first that applies. Returns false for a voxel left empty.
bool paintSurface(const PersonLook& look, int x, int c, int y, int z, Surface& out) {
    const bool front = frontLayer(z);
    if (look.headwear >= 6 && look.headwear <= 13) {
        const MaskPaint mp = paintMask(look, x, c, y, z, front);
        if (mp.painted) {
            // Eye material in a mask is glass, which keeps its exact colour; the other materials
            // get a slight variation per voxel.
            out = paint(mp.material, mp.material == MatEye ? mp.colour : jit(look, mp.colour, x, y, z, 0.04f));
            return true;
        }
    } else if (look.headwear >= 1 && look.headwear <= 5) {
        out = headwearCover(look, x, c, y, z);
        if (out.painted) return true;
    } else if (look.headwear == -1) {
        out = roleFeatures(look, x, c, y, z);
        if (out.painted) return true;
    }
    if (hairShows(look, c, y, z)) {
        out = paint(MatHair, jit(look, look.hair, x, y, z, 0.12f));
        return true;
    }
    out = paint(MatSkin, jit(look, look.skin, x, y, z, 0.05f));
    const bool customised = look.headwear >= 0;
    // This face paint skips the features: the eye cells are filled and painted dark instead of
    // left open as sockets.
    const bool skullPaint = customised && look.facePaint == 1;
    if (front && !skullPaint && !faceFeature(look, x, c, y, z, out)) return false;
    // Brows are hair material by now, so the paint goes around them.
    if (customised && out.material == MatSkin) facePaint(look, x, c, y, z, out);
    return true;
}

void paintEars(VoxelModel& m, const PersonLook& look) {
    const int hw = look.headwear;
    for (int z = 6; z <= 9; ++z) {
        for (int y = 6; y <= 9; ++y) {
            for (int side = 0; side < 2; ++side) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = (side == 0 ? kEarLeft : kEarRight) + dx;
                    uint8_t material = MatSkin;
                    glm::vec3 c = jit(look, look.skin * 0.9f, x, y, z, 0.05f);
                    // Ears start as skin and change only under gear that covers them. Caps,
                    // beanies and masks 8 and 10 match no branch, so the ears stay bare.
                    if (hw >= 6 && hw <= 13 && hw != 8 && hw != 10) {
                        material = hw == 11 ? MatWood : MatCloth;
                        c = jit(look, maskColor(hw), x, y, z, 0.06f);
                    } else if (hw == 3 || hw == 4) {
                        material = hw == 4 ? MatMetal : MatCloth;
                        c = jit(look, look.gearColor, x, y, z, 0.08f);
                    } else if (hw == 5) {
                        material = MatCloth;
                        c = jit(look, look.shirt * 0.9f, x, y, z, 0.06f);
                    } else if (hw == -1 && (look.kind == KindTerrorist || look.kind == KindSwat)) {
                        material = MatCloth;
                        c = jit(look, look.hair, x, y, z, 0.08f);
                    } else if (hw == -1 && look.kind == KindGangMember) {
                        material = MatCloth;
                        c = jit(look, look.shirt * 0.9f, x, y, z, 0.06f);
                    }
                    m.setVoxel(x, y, z, material, c);
                }
            }
        }
    }
}

} // namespace

// Fills the cube by depth and then adds the ears, which lie outside the cube's columns and
// overwrite nothing. It relies on a cleared model, since sockets are simply not written. shapeHead
// must come afterwards, because it samples this finished cube.
void buildHead(VoxelModel& m, const PersonLook& look) {
    for (int z = 0; z < kCube; ++z) {
        for (int y = 0; y < kCube; ++y) {
            for (int c = 0; c < kCube; ++c) {
                const int x = c + 2;
                // Distance to the nearest of the six cube faces: 0 is the surface, 1 flesh, 2 and
                // 3 skull, 4 and more brain. The brain is thus the 8x8x8 block of cells 4..11 on
                // each axis.
                const int n = std::min({c, kCube - 1 - c, y, kCube - 1 - y, z, kCube - 1 - z});
                if (n >= 4) {
                    m.setVoxel(x, y, z, MatBrain, jit(look, glm::vec3(0.9f, 0.6f, 0.62f), x, y, z, 0.12f));
                } else if (n >= 2) {
                    putBone(m, look, x, y, z);
                } else if (n == 1) {
                    if (z == kCube - 2 && eyePosition(c, y)) {
                        // The bright spot sits in the higher column of both eyes, not mirrored, as
                        // one light from one side would make it.
                        const bool catchLight = y == 9 && (c == 4 || c == 12);
                        m.setVoxel(x, y, z, MatEye, catchLight ? glm::vec3(0.95f) : look.eyes);
                    } else {
                        putLimbFlesh(m, look, x, y, z);
                    }
                } else {
                    Surface s;
                    if (paintSurface(look, x, c, y, z, s)) m.setVoxel(x, y, z, s.material, s.colour);
                }
            }
        }
    }
    paintEars(m, look);
}

// ---------------------------------------------------------------------------
// Shaping: the cube becomes a head with curved edges; each voxel inside the new
// surface takes the cube's voxel of the same depth on the ray from the centre, so
// skin, skull and brain keep their layers. The ear columns are left alone.
// ---------------------------------------------------------------------------
namespace {

// The centre of a voxel measured from the cube's centre: cell 0 gives -7.5 and cell 15 gives 7.5.
glm::vec3 cubeOffset(int c, int y, int z) { return glm::vec3(c, y, z) + 0.5f - 8.0f; }

// Signed distance to the rounded head: a flat face plane with a curved outline in
// front, a rounded box behind.
float headDistance(const glm::vec3& p) {
    if (p.z > 0.0f) {
        const glm::vec2 q(std::fabs(p.x) - 3.0f, std::fabs(p.y) - 3.0f);
        const float outline = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - 5.0f;
        return std::max(p.z - 8.0f, outline);
    }
    const glm::vec3 q = glm::abs(p) - 3.0f;
    return glm::length(glm::max(q, glm::vec3(0.0f))) + std::min(std::max({q.x, q.y, q.z}), 0.0f) - 5.0f;
}

} // namespace

// Voxels are overwritten in place while others are still to be sampled, hence the copy of the
// cube. Run it once per painted head: a second pass would sample the corners that the first one
// emptied and leave holes in the skin.
void shapeHead(VoxelModel& m) {
    // The painted cube, as it was before shaping.
    std::array<Voxel, kCube * kCube * kCube> cube;
    auto cubeIndex = [](int c, int y, int z) { return size_t(c + kCube * (y + kCube * z)); };
    // Indexed [c][y][z], whereas cubeIndex lets c run fastest; do not mix the two orders.
    float dist[kCube][kCube][kCube];
    for (int z = 0; z < kCube; ++z)
        for (int y = 0; y < kCube; ++y)
            for (int c = 0; c < kCube; ++c) {
                cube[cubeIndex(c, y, z)] = m.voxels[size_t(m.index(c + 2, y, z))];
                dist[c][y][z] = headDistance(cubeOffset(c, y, z));
            }
    // Works from the shape, not from empty voxels, so an eye socket does not count as outside and
    // the eye behind it is not mistaken for surface. The bounds test must come first, as it guards
    // the array access.
    auto outside = [&dist](int c, int y, int z) {
        if (c < 0 || y < 0 || z < 0 || c >= kCube || y >= kCube || z >= kCube) return true;
        return dist[c][y][z] > 0.0f;
    };
    for (int z = 0; z < kCube; ++z) {
        for (int y = 0; y < kCube; ++y) {
            for (int c = 0; c < kCube; ++c) {
                Voxel& target = m.voxels[size_t(m.index(c + 2, y, z))];
                const float d = dist[c][y][z];
                if (d > 0.0f) {
                    target = Voxel{};
                    continue;
                }
                const bool edge = outside(c - 1, y, z) || outside(c + 1, y, z) || outside(c, y - 1, z) ||
                                  outside(c, y + 1, z) || outside(c, y, z - 1) || outside(c, y, z + 1);
                // The outermost voxels take depth 0, the painted layer. Everything further in
                // takes at least 1, so skin is never repeated inside; a distance of -2.3 gives
                // depth 2, which is skull.
                const float t = edge ? 0.0f : std::max(1.0f, std::floor(-d));
                const glm::vec3 p = cubeOffset(c, y, z);
                // The largest coordinate decides which cube face the ray leaves through, so
                // scaling it to 7.5 - t lands exactly t layers below that face.
                const float s = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
                if (s < 0.001f || t >= 7.5f) continue;
                // Cell (14, 13, 8) is an edge voxel at offset (6.5, 5.5, 0.5); scaled by 7.5 / 6.5
                // it takes cube cell (15, 14, 8). Kept cells of the front layer have a largest
                // coordinate of 7.5 and depth 0, so they map to themselves and the face is not
                // distorted.
                const glm::vec3 src = glm::floor(p * (7.5f - t) / s + 8.0f);
                const int sc = std::clamp(int(src.x), 0, kCube - 1);
                const int sy = std::clamp(int(src.y), 0, kCube - 1);
                const int sz = std::clamp(int(src.z), 0, kCube - 1);
                target = cube[cubeIndex(sc, sy, sz)];
            }
        }
    }
}

} // namespace body
