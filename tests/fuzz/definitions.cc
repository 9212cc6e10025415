// Weapon and accessory definition files: any text parsed as either (the first
// byte chooses). Nothing may crash, hang or leak, and a parsed drawing stays
// within its grid.
#include <string_view>

#include "fuzz_support.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool accessory = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    WeaponDef def;
    const bool parsed = parseWeaponDefText(text, def, accessory);
    if (!parsed) return 0;
    FUZZ_CHECK(def.model.voxels.size() == size_t(def.model.cellCount()));
    if (accessory) {
        Accessory out;
        std::vector<std::string> log;
        accessoryFromDefinition(def, out, log);
    }
    return 0;
}
