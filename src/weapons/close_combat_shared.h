// Small helpers the close-combat feature files share.
#pragma once
#include <algorithm>

// The World's damage source for the length of a scope, restored on every way out.
struct DamageSourceScope {
    int& slot;
    int saved;
    DamageSourceScope(int& s, int source) : slot(s), saved(s) { slot = source; }
    ~DamageSourceScope() { slot = saved; }
    DamageSourceScope(const DamageSourceScope&) = delete;
    DamageSourceScope& operator=(const DamageSourceScope&) = delete;
};

// smoothstep of x clamped to 0..1.
inline float smoothUnit(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
