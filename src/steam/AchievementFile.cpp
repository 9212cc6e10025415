// Reading the achievements file. See AchievementFile.h.
#include "steam/AchievementFile.h"

#include "app/text_files.h"

namespace steam {

// Filters what readKeyValueLines parses within the two length limits. "name=0" is ignored before
// `known` is asked, and the set absorbs repeated names.
void readAchievementLines(std::FILE* file, const std::function<bool(std::string_view)>& known,
                          std::set<std::string, std::less<>>& achieved) {
    readKeyValueLines(file, kMaxAchievementLine, kMaxAchievementName, [&](std::string_view key, double value) {
        if (value > 0.0 && known(key)) achieved.emplace(key);
    });
}

}  // namespace steam
