// STUB (replaced by the Workshop work): the Workshop service as the shell sees it.
#pragma once

namespace Workshop {
inline void update() {}
inline void shutdown() {}
}
