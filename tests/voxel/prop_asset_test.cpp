// ".tsvox" prop files: layout, round trips, refused and repaired input, the atomic
// save, safe file names, the folder listing, and the prop's derived values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "voxel/PropAsset.h"
#include "voxel/Random.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test under the system temp folder, removed afterwards.
class TempDir {
public:
    std::string str() const { return scratch_.path(); }
    std::string file(const std::string& name) const { return scratch_.file(name); }

private:
    // Paths handed out by str and file are only useful while this member lives, so a test keeps
    // its TempDir in scope until its last disk access.
    ScratchFolder scratch_;
};

// Almost every field differs from the PropAsset defaults, so one that was dropped on writing or
// reading shows up as a default in expectSame.
PropAsset sampleProp() {
    PropAsset p;
    p.name = "caja de prueba";
    p.category = 2;
    p.dynamic = false;
    p.mass = 3.5f;
    p.density = 900.0f;
    p.friction = 0.25f;
    p.bounce = 0.75f;
    p.destructible = false;
    p.explosive = true;
    p.power = 4.0f;
    p.model.voxelSize = 0.05f;
    p.model.init(4, 4, 4);
    // Fills every third cell, 0 to 63, so 22 single cells stand between gaps of two empty ones.
    // That gives 43 runs, and the last run is the lone cell 63 with material 1 + 63 % 30 = 4.
    // Tests that cut or stretch the last run rely on this.
    for (int i = 0; i < 64; i += 3) p.model.voxels[size_t(i)] = Voxel{uint8_t(1 + i % 30), uint8_t(i * 3), 7, 200};
    return p;
}

// Floats are compared exactly on purpose: the format stores their raw bits, so even 0.05f must
// come back identical. The checks are non-fatal, so one run reports all the fields that differ.
void expectSame(const PropAsset& a, const PropAsset& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.dynamic, b.dynamic);
    EXPECT_EQ(a.mass, b.mass);
    EXPECT_EQ(a.density, b.density);
    EXPECT_EQ(a.friction, b.friction);
    EXPECT_EQ(a.bounce, b.bounce);
    EXPECT_EQ(a.destructible, b.destructible);
    EXPECT_EQ(a.explosive, b.explosive);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.model.nx, b.model.nx);
    EXPECT_EQ(a.model.ny, b.model.ny);
    EXPECT_EQ(a.model.nz, b.model.nz);
    EXPECT_EQ(a.model.voxelSize, b.model.voxelSize);
    EXPECT_EQ(a.model.voxels, b.model.voxels);
}

// Writes the low byte first whatever the host's byte order. The put helpers and getU16 do no
// bounds check: the caller must make sure that the whole value fits inside d.
void putU16(std::vector<uint8_t>& d, size_t at, uint16_t v) { d[at] = uint8_t(v); d[at + 1] = uint8_t(v >> 8); }
void putU32(std::vector<uint8_t>& d, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i)); }
// Goes through the bit pattern, so NaN and infinity can be planted in a file just like ordinary
// numbers.
void putF32(std::vector<uint8_t>& d, size_t at, float f) { uint32_t b; std::memcpy(&b, &f, 4); putU32(d, at, b); }
uint16_t getU16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

// A marker prop that a refused load must leave exactly as it was.
PropAsset marker() {
    // The three sides differ from one another and from the 4 x 4 x 4 sample, so even a load that
    // only got as far as the dimensions is noticed.
    PropAsset p;
    p.name = "sin tocar";
    p.mass = 42.0f;
    p.model.init(2, 3, 4);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------
TEST(PropFile, HeaderLayout) {
    const PropAsset p = sampleProp();
    const std::vector<uint8_t> d = encodePropAsset(p);
    // Each field after the name sits at a fixed offset plus L, because the name is stored inline
    // with its own length in front.
    const size_t L = p.name.size();
    EXPECT_EQ(std::memcmp(d.data(), "TSVX", 4), 0);
    EXPECT_EQ(d[4], 1);
    // The version is a 32-bit little-endian number, so version 1 is a 1 followed by three zero
    // bytes.
    EXPECT_EQ(d[5] | d[6] | d[7], 0);
    EXPECT_EQ(getU16(d, 8), L);
    EXPECT_EQ(std::string(d.begin() + 10, d.begin() + 10 + std::ptrdiff_t(L)), p.name);
    EXPECT_EQ(d[10 + L], 2);         // category
    EXPECT_EQ(d[11 + L], 0);         // dynamic
    // Bit 0 is destructible and bit 1 is explosive; the sample sets only the second.
    EXPECT_EQ(d[28 + L], 0b10);      // flags: explosive, not destructible
    EXPECT_EQ(d[33 + L], 4);         // nx
    EXPECT_EQ(d[41 + L], 4);         // nz
    float vs;
    std::memcpy(&vs, &d[45 + L], 4);
    EXPECT_EQ(vs, 0.05f);
    // Past the 49 fixed bytes and the name there are only runs of six bytes: a 16-bit count, then
    // the material and three colour bytes of the repeated cell.
    EXPECT_EQ((d.size() - 49 - L) % 6, 0u);
}

TEST(PropFile, DefaultPropIsFiftyFourBytesAndCannotBeLoaded) {
    const PropAsset def;
    const std::vector<uint8_t> d = encodePropAsset(def);
    // A default prop has no cells, so no run follows the header. Saving it works, but loading
    // refuses a grid without cells.
    EXPECT_EQ(d.size(), 54u); // 49 header bytes plus "nuevo"
    PropAsset target = marker();
    EXPECT_FALSE(decodePropAsset(d.data(), d.size(), target));
    expectSame(target, marker());
}

TEST(PropFile, RunsSplitAt65535Cells) {
    struct Case { int nx, ny, nz; std::vector<uint16_t> runs; };
    // The count is 16 bits wide, so a uniform grid needs a second run above 65535 cells: 41 * 41 *
    // 40 = 67240 = 65535 + 1705. The 4096-cell grid is the plain case with one run.
    const Case cases[] = {{16, 16, 16, {4096}}, {41, 41, 40, {65535, 1705}}};
    for (const Case& c : cases) {
        PropAsset p;
        p.model.init(c.nx, c.ny, c.nz);
        const std::vector<uint8_t> d = encodePropAsset(p);
        const size_t start = 49 + p.name.size();
        // Fatal because the loop below reads the runs by offset and would go past the end of a
        // shorter file.
        ASSERT_EQ(d.size(), start + 6 * c.runs.size());
        for (size_t r = 0; r < c.runs.size(); ++r) EXPECT_EQ(getU16(d, start + 6 * r), c.runs[r]);
        PropAsset back;
        ASSERT_TRUE(decodePropAsset(d.data(), d.size(), back));
        expectSame(back, p);
    }
}

TEST(PropFile, RoundTripThroughTheDisk) {
    TempDir dir;
    const PropAsset p = sampleProp();
    const std::string path = dir.file("caja.tsvox");
    ASSERT_TRUE(savePropAsset(path, p));
    PropAsset back;
    ASSERT_TRUE(loadPropAsset(path, back));
    expectSame(back, p);

    // Cells of every material and colour survive, with runs longer than one.
    PropAsset big;
    big.model.init(37, 11, 23);
    uint64_t s = 5;
    // Draws a new cell at each multiple of five and copies it over the next four. Index 0 is a
    // multiple of five, so i - 1 is never taken at the start. The braces evaluate their draws left
    // to right, which keeps the contents the same on every run.
    for (size_t i = 0; i < big.model.voxels.size(); ++i) {
        if (i % 5 != 0) { big.model.voxels[i] = big.model.voxels[i - 1]; continue; }
        big.model.voxels[i] = Voxel{uint8_t(rngMod(s, 31)), uint8_t(rngMod(s, 256)), uint8_t(rngMod(s, 256)), uint8_t(rngMod(s, 256))};
    }
    ASSERT_TRUE(savePropAsset(path, big));
    // Loads over the prop left by the first half, so the comparison also shows that nothing of the
    // 4 x 4 x 4 sample stays behind.
    ASSERT_TRUE(loadPropAsset(path, back));
    expectSame(back, big);
}

TEST(PropFile, LongNameIsCutTo65535Bytes) {
    PropAsset p = sampleProp();
    p.name.assign(70000, 'a');
    const std::vector<uint8_t> d = encodePropAsset(p);
    // The cut has to apply to the length field and the bytes alike. If all 70000 bytes were
    // written, the 4465 surplus ones would be read as the category and the fields after it.
    EXPECT_EQ(getU16(d, 8), 65535);
    PropAsset back;
    ASSERT_TRUE(decodePropAsset(d.data(), d.size(), back));
    EXPECT_EQ(back.name.size(), 65535u);
}

// ---------------------------------------------------------------------------
// Refused and repaired input
// ---------------------------------------------------------------------------
TEST(PropFile, DamagedFilesAreRefusedAndLeaveTheTargetAlone) {
    const PropAsset p = sampleProp();
    const std::vector<uint8_t> good = encodePropAsset(p);
    const size_t L = p.name.size();
    struct Case { const char* name; std::function<void(std::vector<uint8_t>&)> damage; };
    // Offsets with + L lie behind the name; those without lie in the first ten bytes. Each case
    // breaks one thing in an otherwise good file, so the refusal can only come from that. Removing
    // six bytes from the end drops just cell 63, so a single missing cell is already enough to
    // refuse.
    const Case cases[] = {
        {"empty file", [](auto& d) { d.clear(); }},
        {"seven bytes", [](auto& d) { d.resize(7); }},
        {"wrong magic", [](auto& d) { d[0] = 'X'; }},
        {"version 2", [](auto& d) { putU32(d, 4, 2); }},
        {"version far ahead", [](auto& d) { putU32(d, 4, 0xFFFFFFFFu); }},
        {"header cut inside the name", [](auto& d) { d.resize(12); }},
        {"name length beyond the file", [](auto& d) { putU16(d, 8, 60000); }},
        {"header cut before the voxel size", [L](auto& d) { d.resize(47 + L); }},
        {"header cut exactly before the runs minus one", [L](auto& d) { d.resize(48 + L); }},
        {"nx = 0", [L](auto& d) { putU32(d, 33 + L, 0); }},
        {"ny = 257", [L](auto& d) { putU32(d, 37 + L, 257); }},
        {"nz negative", [L](auto& d) { putU32(d, 41 + L, uint32_t(-4)); }},
        {"nz huge", [L](auto& d) { putU32(d, 41 + L, 0x7FFFFFFF); }},
        {"voxel size NaN", [L](auto& d) { putF32(d, 45 + L, std::nanf("")); }},
        {"voxel size zero", [L](auto& d) { putF32(d, 45 + L, 0.0f); }},
        {"voxel size negative", [L](auto& d) { putF32(d, 45 + L, -0.05f); }},
        {"voxel size infinite", [L](auto& d) { putF32(d, 45 + L, INFINITY); }},
        {"mass NaN", [L](auto& d) { putF32(d, 12 + L, std::nanf("")); }},
        {"friction infinite", [L](auto& d) { putF32(d, 20 + L, -INFINITY); }},
        {"power NaN", [L](auto& d) { putF32(d, 29 + L, std::nanf("")); }},
        {"no runs", [L](auto& d) { d.resize(49 + L); }},
        {"runs stop short", [](auto& d) { d.erase(d.end() - 6, d.end()); }},
        {"last run cut in its cell", [](auto& d) { d.erase(d.end() - 2, d.end()); }},
        {"zero-length run", [L](auto& d) { putU16(d, 49 + L, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d = good;
        c.damage(d);
        PropAsset target = marker();
        // Starts null, so the check below proves that the decoder filled in a reason. The argument
        // is optional; other tests leave it out.
        const char* why = nullptr;
        EXPECT_FALSE(decodePropAsset(d.data(), d.size(), target, &why));
        EXPECT_NE(why, nullptr);
        expectSame(target, marker());
    }
}

// A 256 x 256 model of `layers` solid layers one apart (z = 0, 2, 4...), as a
// file of a few kilobytes: each layer shows its two sides of 256 x 256 faces
// and its 4 x 256 edges.
std::vector<uint8_t> layeredModel(int layers) {
    PropAsset p;
    p.name = "capas";
    p.model.voxelSize = 0.05f;
    // Counting the empty layers in between, n solid ones need 2n - 1 planes, and the last plane is
    // solid.
    p.model.init(256, 256, 2 * layers - 1);
    // Leaving odd z empty keeps the layers from touching. Adjacent layers would hide the faces
    // between them and the count per layer would no longer hold.
    for (int z = 0; z < p.model.nz; z += 2)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) p.model.voxels[size_t(p.model.index(x, y, z))] = Voxel{1, 9, 9, 9};
    return encodePropAsset(p);
}

TEST(PropFile, AModelShowingMoreThanTwoMillionFacesIsRefusedBeforeMeshing) {
    // This is 131072 + 1024 = 132096 faces for one layer. Under a limit of two million, 15 layers
    // show 1981440 and fit, while 16 show 2113536 and do not.
    constexpr uint64_t layerFaces = 2 * 256 * 256 + 4 * 256;
    const int largest = int(kMaxPropFaces / layerFaces);
    const std::vector<uint8_t> fits = layeredModel(largest);
    PropAsset kept;
    EXPECT_TRUE(decodePropAsset(fits.data(), fits.size(), kept));

    // The first file is one layer over the limit. The second has 2 * 128 - 1 = 255 planes, the
    // most layers that stay within 256 cells a side, so it is not its dimensions that get it
    // refused.
    for (const std::vector<uint8_t>& d : {layeredModel(largest + 1), layeredModel(128)}) {
        // File size says nothing about the cost of the mesh. Each plane of 65536 equal cells takes
        // two runs (65535 + 1), so 255 planes need 510 runs or 3060 bytes, plus the header.
        EXPECT_LT(d.size(), 8000u);
        PropAsset target = marker();
        const char* why = nullptr;
        EXPECT_FALSE(decodePropAsset(d.data(), d.size(), target, &why));
        // Compares the exact reason, because a refusal for any other cause would make this test
        // pass without touching the face limit.
        EXPECT_STREQ(why, "demasiadas caras a la vista (mas de 2 millones)");
        expectSame(target, marker());
    }
}

TEST(PropFile, NumbersAreHeldToTheRangesTheEditorOffers) {
    const PropAsset p = sampleProp();
    const size_t L = p.name.size();
    // The member pointer lets one loop check any float field. The offset leaves out the name
    // length, which is added when the value is written.
    struct Case {
        const char* name;
        size_t at;
        float value;
        float PropAsset::*field;
        float expected;
    };
    // Finite numbers out of range are pulled to the nearest limit instead of refusing the file.
    // Negative mass is the exception: it becomes 0, which means the mass is worked out from the
    // density, and not the lower limit of 0.1.
    const Case cases[] = {
        {"mass huge", 12, 1e30f, &PropAsset::mass, 2000.0f},
        {"mass tiny", 12, 1e-9f, &PropAsset::mass, 0.1f},
        {"mass negative: from the density", 12, -5.0f, &PropAsset::mass, 0.0f},
        {"density huge", 16, 3e38f, &PropAsset::density, 8000.0f},
        {"density negative", 16, -1.0f, &PropAsset::density, 50.0f},
        {"friction", 20, 9.0f, &PropAsset::friction, 1.5f},
        {"friction negative", 20, -2.0f, &PropAsset::friction, 0.0f},
        {"bounce", 24, 50.0f, &PropAsset::bounce, 1.0f},
        {"power", 29, 1e20f, &PropAsset::power, 4.0f},
        {"power zero", 29, 0.0f, &PropAsset::power, 0.3f},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = encodePropAsset(p);
        putF32(d, c.at + L, c.value);
        PropAsset back;
        ASSERT_TRUE(decodePropAsset(d.data(), d.size(), back)) << c.name;
        EXPECT_EQ(back.*c.field, c.expected) << c.name;
    }
    // A voxel size that is positive and finite is held between 0.01 and 0.2, however extreme.
    // Zero, negative, NaN and infinite sizes are refused instead, as the damaged file cases show.
    for (const auto& [size, expected] : {std::pair{3e38f, 0.2f}, std::pair{1e-30f, 0.01f}}) {
        std::vector<uint8_t> d = encodePropAsset(p);
        putF32(d, 45 + L, size);
        PropAsset back;
        ASSERT_TRUE(decodePropAsset(d.data(), d.size(), back));
        EXPECT_EQ(back.model.voxelSize, expected);
        EXPECT_TRUE(std::isfinite(back.resolvedMass()));
        EXPECT_LE(back.resolvedMass(), 8000.0f * 8.0f);  // 2 x 2 x 2 cells of 0.2 m at most
    }
}

TEST(PropFile, RefusedFileOnDiskSaysWhyAndLeavesTheTarget) {
    TempDir dir;
    const std::string path = dir.file("roto.tsvox");
    std::vector<uint8_t> d = encodePropAsset(sampleProp());
    d.resize(d.size() - 6);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load opens the same path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    PropAsset target = marker();
    // googletest allows one stderr capture at a time, so each one must be read back with
    // GetCapturedStderr before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadPropAsset(path, target));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Modelo: no se pudo cargar"), std::string::npos) << err;
    EXPECT_NE(err.find("faltan voxeles"), std::string::npos) << err;
    expectSame(target, marker());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadPropAsset(dir.file("no_existe.tsvox"), target));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no se pudo abrir"), std::string::npos);
    EXPECT_FALSE(loadPropAsset(dir.str(), target)); // a folder is not a prop
    expectSame(target, marker());
}

TEST(PropFile, RepairsTheFormatAllows) {
    const PropAsset p = sampleProp();
    const size_t L = p.name.size();
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> edit;
        std::function<void(const PropAsset&)> check;
    };
    // These edits are tolerated, unlike the damaged cases: an unknown category falls to the last
    // one, unused flag bits are dropped, and reading stops once the grid is full. The over-long
    // run works because the last six bytes are the run of cell 63; its count goes from 1 to 65535
    // and all but the first cell are discarded.
    const Case cases[] = {
        {"category 9 reads as 3", [L](auto& d) { d[10 + L] = 9; }, [](const PropAsset& q) { EXPECT_EQ(q.category, 3); }},
        {"flags 0xFF read as destructible and explosive", [L](auto& d) { d[28 + L] = 0xFF; },
         [](const PropAsset& q) { EXPECT_TRUE(q.destructible && q.explosive); }},
        {"any non-zero dynamic byte is true", [L](auto& d) { d[11 + L] = 0x80; }, [](const PropAsset& q) { EXPECT_TRUE(q.dynamic); }},
        {"version 0 reads like 1", [](auto& d) { putU32(d, 4, 0); }, [](const PropAsset& q) { EXPECT_EQ(q.model.nx, 4); }},
        {"trailing bytes are ignored", [](auto& d) { d.insert(d.end(), 100, 0xAB); },
         [p](const PropAsset& q) { EXPECT_EQ(q.model.voxels, p.model.voxels); }},
        {"an over-long run is cut at the last cell", [](auto& d) {
             // Last run: raise its count far past the remaining cells.
             putU16(d, d.size() - 6, 65535);
         }, [p](const PropAsset& q) { EXPECT_EQ(q.model.voxels.back(), p.model.voxels.back()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d = encodePropAsset(p);
        c.edit(d);
        PropAsset q;
        ASSERT_TRUE(decodePropAsset(d.data(), d.size(), q));
        c.check(q);
    }
}

TEST(PropFile, SingleRunCoveringEverythingFillsTheGrid) {
    PropAsset p;
    p.model.init(8, 8, 8);
    std::vector<uint8_t> d = encodePropAsset(p);
    const size_t start = 49 + p.name.size();
    // Drops the single run of 512 empty cells that the encoder wrote, leaving a bare header for
    // the handmade run.
    d.resize(start);
    d.insert(d.end(), {0xFF, 0xFF, 12, 1, 2, 3}); // 65535 cells of metal for a 512-cell grid
    PropAsset q;
    ASSERT_TRUE(decodePropAsset(d.data(), d.size(), q));
    // Only 512 of the 65535 cells are used; the other 65023 must be discarded and not written past
    // the grid.
    EXPECT_EQ(q.model.countSolid(), 512);
}

TEST(PropFile, FuzzedImagesNeverHalfLoad) {
    const std::vector<uint8_t> good = encodePropAsset(sampleProp());
    // A fixed seed makes the 20000 inputs the same on every run, so a failure can be repeated.
    uint64_t s = 0x5EED;
    int accepted = 0;
    for (int iter = 0; iter < 20000; ++iter) {
        std::vector<uint8_t> d = good;
        const uint32_t mode = rngMod(s, 4);
        if (mode == 0) {
            // The new size may be anything from 0 up to the full length, hence the + 1; at full
            // length the file is still good.
            d.resize(rngMod(s, uint32_t(d.size() + 1)));
        } else if (mode == 1) {
            for (uint32_t k = 1 + rngMod(s, 8); k > 0; --k) d[rngMod(s, uint32_t(d.size()))] = uint8_t(rngMod(s, 256));
        } else if (mode == 2) {
            // Random header fields: sizes, counts and floats.
            for (uint32_t k = 1 + rngMod(s, 4); k > 0; --k) {
                // Starts at 8, so magic and version stay valid. The 14-byte name makes the header
                // 63 bytes long, so offsets 8 to 67 cover the rest of it and reach into the first
                // run.
                const size_t at = 8 + rngMod(s, 60);
                if (at + 4 <= d.size()) putU32(d, at, uint32_t(rngStep(s)));
            }
        } else {
            d.resize(rngMod(s, 300));
            for (uint8_t& b : d) b = uint8_t(rngMod(s, 256));
            // Stamps a valid magic and version over the noise. Without it nearly every random
            // image would be refused at the first check and the field parsing would go untested.
            if (d.size() >= 8) std::memcpy(d.data(), "TSVX\1\0\0\0", 8);
        }
        // Made anew in each round, because an accepted image overwrites it and would spoil the
        // check of the next refusal.
        PropAsset target = marker();
        if (decodePropAsset(d.data(), d.size(), target)) {
            ++accepted;
            ASSERT_GE(target.model.nx, 1);
            ASSERT_LE(target.model.nx, 256);
            ASSERT_LE(target.model.ny, 256);
            ASSERT_LE(target.model.nz, 256);
            // Code that indexes cells by nx, ny and nz depends on this match; a shorter array
            // would be read out of bounds.
            ASSERT_EQ(target.model.voxels.size(), size_t(target.model.cellCount()));
            ASSERT_TRUE(target.model.voxelSize > 0.0f && std::isfinite(target.model.voxelSize));
            ASSERT_LE(target.category, 3);
        } else {
            ASSERT_EQ(target.name, "sin tocar");
            ASSERT_EQ(target.model.nx, 2);
        }
    }
    // Guards against a decoder that refuses everything, which would pass the loop without ever
    // reaching the range checks.
    EXPECT_GT(accepted, 0);
}

// ---------------------------------------------------------------------------
// Atomic save
// ---------------------------------------------------------------------------
TEST(PropFile, SaveReplacesTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::string path = dir.file("p.tsvox");
    PropAsset a = sampleProp();
    ASSERT_TRUE(savePropAsset(path, a));
    a.name = "segunda";
    ASSERT_TRUE(savePropAsset(path, a));
    PropAsset back;
    ASSERT_TRUE(loadPropAsset(path, back));
    EXPECT_EQ(back.name, "segunda");
    // The folder was empty before the saves, so any other entry, such as a leftover ".tmp" file,
    // fails here.
    for (const auto& e : fs::directory_iterator(dir.str())) EXPECT_EQ(e.path().filename(), "p.tsvox");
}

TEST(PropFile, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("p.tsvox");
    ASSERT_TRUE(savePropAsset(path, sampleProp()));
    // A folder where the temporary file would go makes the write fail.
    fs::create_directory(path + ".tmp");
    PropAsset other = sampleProp();
    other.name = "otra";
    // The write fails on the temporary name, before the real file is touched, so the first save is
    // still there to load.
    EXPECT_FALSE(savePropAsset(path, other));
    PropAsset back;
    ASSERT_TRUE(loadPropAsset(path, back));
    EXPECT_EQ(back.name, sampleProp().name);

    // Saving does not create missing parent folders; it reports failure.
    EXPECT_FALSE(savePropAsset(dir.file("no/such/folder/p.tsvox"), other));
}

// ---------------------------------------------------------------------------
// File names and listing
// ---------------------------------------------------------------------------
TEST(PropFile, FileNamesStayInsideTheModelsFolder) {
    struct Case { const char* name; const char* stem; };
    // Separators, control characters and the reserved signs become "_", while leading dots and
    // trailing dots or spaces are dropped. So "../../etc/passwd" loses its first two dots and each
    // slash turns into "_", giving "_.._etc_passwd". A name with nothing left, like "..", becomes
    // "_". Accented letters pass unchanged.
    const Case cases[] = {
        {"caja", "caja"},
        {"mesa de bar", "mesa de bar"},
        {"ñandú rojo", "ñandú rojo"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"/abs/path", "_abs_path"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {".oculto", "oculto"},
        {"tab\there\nnew", "tab_here_new"},
        {"fin. ", "fin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(propFileStem(c.name), c.stem);
        const fs::path p = propModelPath("/m/models", c.name);
        // An unchanged parent proves that no separator survived in the stem.
        EXPECT_EQ(p.parent_path(), fs::path("/m/models"));
        EXPECT_EQ(p.extension(), ".tsvox");
    }
    // Long names are cut on a character boundary.
    std::string longName;
    // Each "é" takes two bytes in UTF-8, so the name is 300 bytes long, over the limit of 200. An
    // even length after the cut means no character was split.
    for (int i = 0; i < 150; ++i) longName += "é";
    const std::string stem = propFileStem(longName);
    EXPECT_LE(stem.size(), 200u);
    EXPECT_EQ(stem.size() % 2, 0u);
}

TEST(PropFile, OnlyFilesWhoseStemLoadsThemselvesAreListed) {
    // The list shows stems and loading rebuilds the path from the stem: a stem
    // the cleaning would change reaches another file, or none.
    TempDir dir;
    for (const char* f : {".w_dot.tsvox", "w_dot.tsvox", "v:colon.tsvox", "tab\tname.tsvox", "fin .tsvox", "bien hecho.tsvox"})
        std::ofstream(dir.file(f)) << "x";
    const std::vector<std::string> listed = listPropModels(dir.str());
    // Only stems that cleaning leaves alone appear. ".w_dot" would clean to "w_dot" and open the
    // other file, while "v:colon" would look for "v_colon", which does not exist. The files hold
    // just "x", so listing does not depend on valid contents.
    EXPECT_EQ(listed, (std::vector<std::string>{"bien hecho", "w_dot"}));
    for (const std::string& stem : listed) EXPECT_TRUE(fs::exists(propModelPath(dir.str(), stem))) << stem;
}

TEST(PropFile, ListingTakesOnlyExactTsvoxFilesSorted) {
    TempDir dir;
    for (const char* f : {"zeta.tsvox", "Alfa.tsvox", "beta.tsvox", "mayus.TSVOX", "copia.tsvox.bak", "nota.txt", "b.tsvox.tmp"})
        std::ofstream(dir.file(f)) << "x";
    // Has the right extension but is a folder, so it must stay out of the list.
    fs::create_directory(dir.file("carpeta.tsvox"));
    EXPECT_EQ(listPropModels(dir.str()), (std::vector<std::string>{"Alfa", "beta", "zeta"}));
    // A missing folder gives an empty list, not an exception.
    EXPECT_TRUE(listPropModels(dir.file("missing")).empty());
}

// ---------------------------------------------------------------------------
// Derived values and templates
// ---------------------------------------------------------------------------
TEST(PropAsset, DefaultsAndNames) {
    const PropAsset p;
    EXPECT_EQ(p.name, "nuevo");
    EXPECT_EQ(p.category, 0);
    EXPECT_TRUE(p.dynamic);
    EXPECT_EQ(p.mass, 0.0f);
    EXPECT_EQ(p.density, 700.0f);
    EXPECT_FLOAT_EQ(p.friction, 0.6f);
    EXPECT_FLOAT_EQ(p.bounce, 0.1f);
    EXPECT_TRUE(p.destructible);
    EXPECT_FALSE(p.explosive);
    EXPECT_FLOAT_EQ(p.power, 1.3f);
    EXPECT_FLOAT_EQ(p.model.voxelSize, 0.028f);
    const char* templates[] = {"Vacio", "Caja de madera", "Barril explosivo", "Pilar de piedra"};
    const char* categories[] = {"Prop", "Estructura / suelo", "Decoracion", "Arma"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(propTemplateName(i), templates[i]);
        EXPECT_STREQ(propCategoryName(i), categories[i]);
    }
    // An index past either end yields "?" and never null, so the result can always be printed.
    EXPECT_STREQ(propTemplateName(4), "?");
    EXPECT_STREQ(propCategoryName(-1), "?");
}

TEST(PropAsset, MassFromDensityHasAFloor) {
    PropAsset p;
    p.model.voxelSize = 0.05f;
    p.model.init(10, 10, 10);
    for (Voxel& v : p.model.voxels) v.material = 11;
    // With mass left at 0 it comes from the solid volume: 1000 cells of 0.05 cubed are 0.125,
    // times the default density of 700 gives 87.5.
    EXPECT_NEAR(p.resolvedMass(), 87.5f, 1e-3f);
    p.mass = 12.0f;
    EXPECT_FLOAT_EQ(p.resolvedMass(), 12.0f);
    // A negative mass counts as not set, just like 0. One cell of 0.01 cubed at density 700 would
    // weigh 0.0007, so the floor of 0.05 applies.
    p.mass = -1.0f;
    p.model.voxelSize = 0.01f;
    p.model.init(1, 1, 1);
    p.model.voxels[0].material = 11;
    EXPECT_FLOAT_EQ(p.resolvedMass(), 0.05f);
}

TEST(PropAsset, TrimmedModelCropsToSolidCells) {
    PropAsset p;
    p.model.voxelSize = 0.04f;
    p.model.init(10, 10, 10);
    p.model.setVoxel(2, 3, 4, 12, {1, 0, 0});
    p.model.setVoxel(5, 3, 6, 13, {0, 1, 0});
    const VoxelModel t = p.trimmedModel();
    // The box round the two cells spans x 2 to 5, y 3 to 3 and z 4 to 6, both ends included, hence
    // 4 x 1 x 3. Cells move by the box's low corner, so (5, 3, 6) lands on (3, 0, 2).
    EXPECT_EQ(t.nx, 4);
    EXPECT_EQ(t.ny, 1);
    EXPECT_EQ(t.nz, 3);
    EXPECT_FLOAT_EQ(t.voxelSize, 0.04f);
    EXPECT_EQ(t.voxels[size_t(t.index(0, 0, 0))].material, 12);
    EXPECT_EQ(t.voxels[size_t(t.index(3, 0, 2))].material, 13);
    EXPECT_EQ(t.countSolid(), 2);

    PropAsset empty;
    empty.model.init(5, 5, 5);
    const VoxelModel e = empty.trimmedModel();
    // With nothing solid there is no box to crop to, so the result is one empty cell. That keeps
    // every side at 1 or more, which the loader also demands.
    EXPECT_EQ(e.nx * e.ny * e.nz, 1);
    EXPECT_EQ(e.countSolid(), 0);
}

TEST(PropAsset, Templates) {
    const PropAsset empty = propFromTemplate(PropTemplateEmpty, 6);
    EXPECT_EQ(empty.name, "nuevo");
    EXPECT_EQ(empty.model.nx, 6);
    EXPECT_EQ(empty.model.nz, 6);
    EXPECT_FLOAT_EQ(empty.model.voxelSize, 0.05f);
    EXPECT_EQ(empty.model.countSolid(), 0);
    // An unknown template number falls back to the empty prop.
    EXPECT_EQ(propFromTemplate(99, 3).name, "nuevo");

    const PropAsset crate = propFromTemplate(PropTemplateCrate, 8);
    EXPECT_EQ(crate.name, "caja");
    EXPECT_EQ(crate.model.nx, 8);
    EXPECT_FLOAT_EQ(crate.model.voxelSize, 0.05f);
    EXPECT_FLOAT_EQ(crate.mass, 18.0f);
    EXPECT_TRUE(crate.dynamic);

    const PropAsset barrel = propFromTemplate(PropTemplateBarrel, 8);
    EXPECT_EQ(barrel.name, "barril");
    EXPECT_EQ(barrel.model.ny, 18);
    EXPECT_FLOAT_EQ(barrel.mass, 30.0f);
    EXPECT_TRUE(barrel.explosive);

    const PropAsset pillar = propFromTemplate(PropTemplatePillar, 8);
    EXPECT_EQ(pillar.name, "pilar");
    EXPECT_EQ(pillar.model.nx, 12);
    EXPECT_EQ(pillar.model.ny, 60);
    EXPECT_EQ(pillar.category, 1);
    EXPECT_FALSE(pillar.dynamic);
    // All 8640 cells are solid, so the pillar fills its grid completely.
    EXPECT_EQ(pillar.model.countSolid(), 12 * 60 * 12);
}
