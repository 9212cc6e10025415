// The platform's "achievements.ini": one "name=1" line per unlocked
// achievement. The file lives among the user's own files, but it is plain text
// anyone can edit, so only well-formed lines that name a known achievement
// count, and each unlocks once.
#pragma once
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace steam {

constexpr size_t kMaxAchievementLine = 256;
constexpr size_t kMaxAchievementName = 95;

// Adds to `achieved` every name the file unlocks (a positive value) that
// `known` accepts.
void readAchievementLines(std::FILE* file, const std::function<bool(std::string_view)>& known,
                          std::set<std::string, std::less<>>& achieved);

}  // namespace steam
