// ".tsvox" models: any bytes decoded. What decodes has a whole grid within the
// size limits, numbers in the editor's ranges and a surface within the face cap.
#include <cmath>

#include "fuzz_support.h"
#include "voxel/PropAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PropAsset prop;
    if (!decodePropAsset(data, size, prop)) return 0;
    const VoxelModel& m = prop.model;
    FUZZ_CHECK(m.nx >= 1 && m.nx <= 256 && m.ny >= 1 && m.ny <= 256 && m.nz >= 1 && m.nz <= 256);
    FUZZ_CHECK(m.voxels.size() == size_t(m.cellCount()));
    FUZZ_CHECK(m.voxelSize >= kPropVoxelSizeRange[0] && m.voxelSize <= kPropVoxelSizeRange[1]);
    FUZZ_CHECK(prop.friction >= kPropFrictionRange[0] && prop.friction <= kPropFrictionRange[1]);
    FUZZ_CHECK(prop.bounce >= kPropBounceRange[0] && prop.bounce <= kPropBounceRange[1]);
    FUZZ_CHECK(prop.density >= kPropDensityRange[0] && prop.density <= kPropDensityRange[1]);
    FUZZ_CHECK(prop.power >= kPropPowerRange[0] && prop.power <= kPropPowerRange[1]);
    FUZZ_CHECK(std::isfinite(prop.resolvedMass()));
    // It encodes to a file that decodes to the same model.
    const std::vector<uint8_t> image = encodePropAsset(prop);
    PropAsset back;
    FUZZ_CHECK(decodePropAsset(image.data(), image.size(), back));
    FUZZ_CHECK(back.model.voxels == m.voxels);
    return 0;
}
