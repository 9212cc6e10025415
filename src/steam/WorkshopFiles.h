// The Workshop store's own files and how they are read: an item's "item.ini",
// the user's lists of "id value" pairs (subscriptions, votes, install stamps,
// the next id) and the folders named by an item's number. Everything under
// the store may come from another player, so the readers trust nothing:
// numbers are whole decimal words that fit their type, a folder counts as an
// item only under its number's own spelling, lists stop at kMaxListLines, and
// links are refused at every level (a file or folder reached through a link is
// treated as missing).
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "steam/WorkshopStore.h"

namespace steam {

// Lines of a list read at most: a user keeps at most this many subscriptions.
constexpr size_t kMaxListLines = 10000;
// Longest line of an item's "item.ini" that is read.
constexpr size_t kMaxItemLine = 16384;

// The item number a folder name spells: its canonical decimal form only, so
// "01000" is not the item "1000".
bool itemIdFromName(std::string_view name, uint64_t& id);

// The fields of an "item.ini" read from a stream over the item's defaults.
// Numbers that do not fit their field keep the default; a visibility other
// than 0, 1 or 2 reads as private.
void readStoreItemLines(std::FILE* file, StoreItem& item);
// "id value" lines: an unsigned id and a signed value, whole decimal words; a
// damaged line is skipped. At most kMaxListLines lines are read; `lines`
// (when given) gets how many were.
std::map<uint64_t, int64_t> readIdPairLines(std::FILE* file, size_t* lines = nullptr);

// A regular file opened for reading, never through a link and never blocking
// on a FIFO or device; null otherwise.
std::FILE* openPlainFile(const std::string& path);
// A folder that is not a link.
bool isPlainFolder(const std::string& path);

}  // namespace steam
