// The platform's local Workshop store. See WorkshopStore.h.
#include "steam/WorkshopStore.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <system_error>

#include <sys/stat.h>

#include "app/shown_text.h"
#include "app/text_files.h"
#include "steam/Steam.h"
#include "steam/WorkshopFiles.h"

namespace fs = std::filesystem;

namespace steam {
namespace {

// Matches the five statuses itemUpdateProgress reports: a submit completes on the pump after its
// last status has been reached, so changing this number changes both the wait and the status
// range.
constexpr int kSubmitPumps = 5;    // one pump per update status

// One pending or finished request. Only the result member that fits `kind` is filled in by `work`;
// the other two keep their defaults. `io` and `forced` are fixed when the call starts, so a
// failNextCall made later does not touch a call already under way.
struct Call {
    CallKind kind = CallKind::Count;
    uint64_t readyAt = 0;
    bool io = false;
    int forced = 0;  // a result code set by a test, 0 none
    bool done = false;
    std::function<void(Call&)> work;  // runs once when the call completes
    CreateResult create;
    SubmitResult submit;
    QueryResult query;
};

struct Download {
    uint64_t readyAt = 0;
    uint64_t total = 0;
};

struct Forced {
    int code = 0;
    bool io = false;
};

// What the store keeps in memory, as opposed to what it keeps on disk. Pump numbers in here are
// absolute values of pumpCount(), compared against the current one to decide what is due.
struct StoreState {
    CallHandle nextCall = 1;
    uint64_t nextUpdate = 1;
    std::map<CallHandle, Call> calls;
    std::map<uint64_t, ItemUpdate> updates;
    std::map<uint64_t, uint64_t> updateSubmittedAt;  // update handle -> pump
    std::map<uint64_t, Download> downloads;
    std::map<uint64_t, uint64_t> subscriptionLag;  // id -> pump the store catches up
    std::array<Forced, size_t(CallKind::Count)> forced{};
    std::function<void(uint64_t, int)> listener;
    std::array<uint64_t, size_t(CallKind::Count)> started{};
    QueryRequest lastQuery;
};

StoreState& store() {
    static StoreState s;
    return s;
}

uint64_t pumps() { return pumpCount(); }
uint32_t now() { return uint32_t(std::time(nullptr)); }

// Keeps a text value on one line of item.ini. Without it a title holding a line break followed by
// "owner=5" would read back as a field of its own. The backslash is doubled so that a typed
// backslash and n stay distinct from a real line break.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// Folds ASCII letters only, byte by byte, so the bytes of UTF-8 text outside ASCII pass unchanged
// and accented capitals do not match their small forms.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// "id pump-or-time" pairs, one a line.
std::map<uint64_t, int64_t> readPairs(const std::string& path, size_t* lines = nullptr) {
    std::FILE* file = openPlainFile(path);
    // A missing or refused file gives the same empty map as an empty file, and `lines` is then
    // left as the caller set it.
    if (!file) return {};
    std::map<uint64_t, int64_t> pairs = readIdPairLines(file, lines);
    std::fclose(file);
    return pairs;
}

// Rewrites the whole list in ascending id order, as the map holds it. Callers read, change and
// write back the full map, so anything left out of `pairs` is dropped from the file.
bool writePairs(const std::string& path, const std::map<uint64_t, int64_t>& pairs) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    for (const auto& [id, value] : pairs)
        std::fprintf(writer.stream(), "%llu %lld\n", (unsigned long long)id, (long long)value);
    return writer.commit();
}

std::string subscriptionsPath() { return workshopRoot() + "/subscriptions.txt"; }
std::string votesPath() { return workshopRoot() + "/votes.txt"; }
std::string installFolder(uint64_t id) { return workshopRoot() + "/installed/" + std::to_string(id); }
// The stamp sits beside the install folder, not inside it, so replacing the folder does not remove
// it and it cannot clash with a file of the item's content.
std::string stampPath(uint64_t id) { return installFolder(id) + ".stamp"; }

// The counter is stored as the id of a single pair whose value is unused. With no file the first
// item gets 1000 and the file then holds "1001 0", which the next call hands out.
uint64_t takeNextId() {
    const std::string path = workshopRoot() + "/next_id.txt";
    std::map<uint64_t, int64_t> counter = readPairs(path);
    const uint64_t id = counter.empty() ? 1000 : counter.begin()->first;
    writePairs(path, {{id + 1, 0}});
    return id;
}

// Registers the call and returns its handle, or 0 when the platform is not running. Nothing of
// `work` happens here: finishedCall runs it once the call is due.
CallHandle startCall(CallKind kind, int pumpCount, std::function<void(Call&)> work) {
    if (!isRunning()) return 0;
    StoreState& s = store();
    Call call;
    call.kind = kind;
    // The parameter hides the function pumpCount() in this scope, which is why the current pump is
    // read through pumps().
    call.readyAt = pumps() + uint64_t(pumpCount);
    Forced& forced = s.forced[size_t(kind)];
    call.io = forced.io;
    call.forced = forced.code;
    // The forced outcome is used up by starting a call, so it reaches exactly one call of the kind
    // even if several are started before the first completes.
    forced = Forced{};
    call.work = std::move(work);
    ++s.started[size_t(kind)];
    const CallHandle handle = s.nextCall++;
    s.calls.emplace(handle, std::move(call));
    return handle;
}

// Completes calls lazily: the work runs on the first look at or after readyAt, not from pumpStore.
// A created item or a submitted update therefore reaches the disk only once someone asks for the
// call by callCompleted or its result function. Null means unknown, released or not yet due.
Call* finishedCall(CallHandle handle) {
    auto it = store().calls.find(handle);
    if (it == store().calls.end() || pumps() < it->second.readyAt) return nullptr;
    Call& call = it->second;
    if (!call.done) {
        call.done = true;
        // A call failing on input/output skips its work entirely, so it leaves no trace on disk.
        if (!call.io && call.work) call.work(call);
    }
    return &call;
}

// Reading a finished call releases it, whether it carries a result or failed
// on input/output, so a failed call never stays in the list. False when the
// call is not finished, is of another kind, or failed.
bool takeCall(CallHandle handle, CallKind kind, Call& out) {
    // A kind mismatch leaves the call in the list, so the right result function can still take it.
    // As false covers both waiting and failed calls, and a failed one is gone afterwards, a caller
    // that must tell them apart asks callCompleted first.
    Call* c = finishedCall(handle);
    if (!c || c->kind != kind) return false;
    out = std::move(*c);
    store().calls.erase(handle);
    return !out.io;
}

// Copies the regular files directly inside `from` into `to`; anything else
// (a link, a folder, a device) or more than the cap refuses the whole copy.
bool copyPlainFiles(const fs::path& from, const fs::path& to, uint64_t cap, std::string& why) {
    std::error_code ec;
    std::vector<fs::path> files;
    if (!isPlainFolder(from.string())) {
        why = "el contenido no es una carpeta comun";
        return false;
    }
    // The first pass only checks and collects; nothing is written until the whole folder has
    // passed, so a refused folder leaves `to` untouched. A copy that fails in the second pass can
    // leave some files behind.
    uint64_t bytes = 0;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        // symlink_status looks at the entry itself; status would follow a link and report the file
        // it points to as a regular one.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (!fs::is_regular_file(status)) {
            why = "no es un archivo comun: " + escapedText(it->path().filename().string());
            return false;
        }
        bytes += it->file_size(ec);
        // The total is tested after each file, so an oversized folder is refused early. A total
        // equal to the cap still passes.
        if (ec || bytes > cap) {
            why = "contenido demasiado grande";
            return false;
        }
        files.push_back(it->path());
    }
    // Catches an error from opening the folder, from stepping to the next entry and from the break
    // above; each of them ends the loop early and would otherwise pass for a complete listing.
    if (ec) {
        why = "no se pudo leer el contenido";
        return false;
    }
    fs::create_directories(to, ec);
    for (const fs::path& file : files) {
        fs::copy_file(file, to / file.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            why = "no se pudo copiar " + escapedText(file.filename().string());
            return false;
        }
    }
    return true;
}

// The subscriptions file as last read, read again only when it changed on disk
// (another inode, size or time), so a list drawn every frame costs a stat.
struct SubscriptionCache {
    bool valid = false;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{};
    std::map<uint64_t, int64_t> pairs;
    uint64_t reads = 0;
    uint64_t linesRead = 0;
};

SubscriptionCache& subscriptionCache() {
    static SubscriptionCache cache;
    return cache;
}

// Returns a reference into the cache, so the contents may change at the next call; a caller that
// needs them longer copies the map, as sendQuery does.
const std::map<uint64_t, int64_t>& storedSubscriptions() {
    SubscriptionCache& cache = subscriptionCache();
    const std::string path = subscriptionsPath();
    struct stat info {};
    // lstat describes the path itself, so replacing the file by a link counts as a change even if
    // the link's target is the same.
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    if (!exists) {
        cache.pairs.clear();
        // Dropping validity makes a file that appears later be read afresh, whatever its inode,
        // size and time.
        cache.valid = false;
        return cache.pairs;
    }
    if (cache.valid && cache.path == path && cache.device == info.st_dev && cache.inode == info.st_ino && cache.size == info.st_size &&
        cache.changed.tv_sec == info.st_mtim.tv_sec && cache.changed.tv_nsec == info.st_mtim.tv_nsec)
        return cache.pairs;
    size_t lines = 0;
    cache.pairs = readPairs(path, &lines);
    cache.valid = true;
    cache.path = path;
    // These values come from the lstat made before the read. If the file changes between the two,
    // the next lstat differs from them and the file is read once more, so the newer contents are
    // not missed.
    cache.device = info.st_dev;
    cache.inode = info.st_ino;
    cache.size = info.st_size;
    cache.changed = info.st_mtim;
    ++cache.reads;
    cache.linesRead += lines;
    return cache.pairs;
}

// Until the lag pump is reached the answer is the opposite of what the file says. Subscribing at
// pump 10 sets the lag to 12: pumps 10 and 11 still answer no, pump 12 answers yes.
bool isSubscribedNow(const std::map<uint64_t, int64_t>& stored, uint64_t id) {
    auto lag = store().subscriptionLag.find(id);
    const bool on = stored.count(id) != 0;
    if (lag != store().subscriptionLag.end() && pumps() < lag->second) return !on;  // the old state
    return on;
}

}  // namespace

// Replaces an outcome set earlier for the kind and not yet used. For Create, Submit and Query the
// next started call takes it; for Download it waits until pumpStore finishes a download. `kind`
// indexes the array, so Count is not a valid argument.
void failNextCall(CallKind kind, int resultCode, bool ioFailure) {
    store().forced[size_t(kind)] = Forced{resultCode, ioFailure};
}

std::string workshopRoot() { return root() + "/workshop"; }
std::string itemFolder(uint64_t id) { return workshopRoot() + "/items/" + std::to_string(id); }

bool readStoreItem(uint64_t id, StoreItem& item) {
    // Fields left by an earlier read are wiped first, since the line reader only overlays what the
    // file names. On false the item holds its id and defaults.
    item = StoreItem{};
    item.id = id;
    if (!isPlainFolder(itemFolder(id))) return false;
    std::FILE* file = openPlainFile(itemFolder(id) + "/item.ini");
    if (!file) return false;
    readStoreItemLines(file, item);
    std::fclose(file);
    return true;
}

bool writeStoreItem(const StoreItem& item) {
    std::error_code ignored;
    fs::create_directories(itemFolder(item.id), ignored);
    AtomicFileWriter writer(itemFolder(item.id) + "/item.ini");
    if (!writer.open()) return false;
    std::FILE* f = writer.stream();
    std::fprintf(f, "title=%s\ndescription=%s\nowner=%llu\nvisibility=%d\ntags=%s\n", escape(item.title).c_str(),
                 escape(item.description).c_str(), (unsigned long long)item.owner, item.visibility,
                 escape(item.tags).c_str());
    std::fprintf(f, "votes_up=%u\nvotes_down=%u\nsubscribers=%llu\ncreated=%u\nupdated=%u\nbanned=%d\n", item.votesUp,
                 item.votesDown, (unsigned long long)item.subscribers, item.timeCreated, item.timeUpdated,
                 item.banned ? 1 : 0);
    return writer.commit();
}

// Any id in `item` is replaced by a fresh one. Returns 0 when item.ini cannot be written; the
// counter has moved on by then. Errors while copying content are ignored and do not change the
// returned id.
uint64_t addStoreItem(StoreItem item, const std::string& contentFolder) {
    item.id = takeNextId();
    if (!writeStoreItem(item)) return 0;
    if (!contentFolder.empty()) {
        std::error_code ignored;
        fs::create_directories(itemFolder(item.id) + "/content", ignored);
        // Links are copied as links, not followed, so a store filled this way can hold content
        // that copyPlainFiles later refuses.
        fs::copy(contentFolder, itemFolder(item.id) + "/content",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing,
                 ignored);
    }
    return item.id;
}

// `ioFailure` is written only when the result is true. The call stays in the list, so this may be
// asked repeatedly before the result is read.
bool callCompleted(CallHandle call, bool& ioFailure) {
    const Call* c = finishedCall(call);
    if (!c) return false;
    ioFailure = c->io;
    return true;
}

CallHandle createItem() {
    return startCall(CallKind::Create, kCallPumps, [](Call& call) {
        call.create.result = call.forced ? call.forced : kResultOk;
        if (call.create.result != kResultOk) return;
        StoreItem item;
        item.owner = steamId();
        // A new item starts private, so queries by other users pass over it until an update
        // changes its visibility.
        item.visibility = 2;
        item.timeCreated = item.timeUpdated = now();
        call.create.id = addStoreItem(item, "");
        if (call.create.id == 0) call.create.result = 2;
    });
}

bool createResult(CallHandle handle, CreateResult& out) {
    Call call;
    if (!takeCall(handle, CallKind::Create, call)) return false;
    out = call.create;
    return true;
}

uint64_t startItemUpdate(uint64_t id) {
    if (!isRunning()) return 0;
    const uint64_t handle = store().nextUpdate++;
    store().updates[handle].id = id;
    return handle;
}

// The pointer leads into the map and stays good while other updates are started, but resetStore
// ends it. Callers fill in the fields and the matching has... flags through it before submitting.
ItemUpdate* itemUpdate(uint64_t handle) {
    auto it = store().updates.find(handle);
    return it == store().updates.end() ? nullptr : &it->second;
}

CallHandle submitItemUpdate(uint64_t handle, const char* changeNote) {
    ItemUpdate* update = itemUpdate(handle);
    if (!update) return 0;
    if (changeNote) update->changeNote = changeNote;
    store().updateSubmittedAt[handle] = pumps();
    // The work gets its own copy, so edits made through the itemUpdate pointer after this point do
    // not affect the submission in progress.
    const ItemUpdate copy = *update;
    return startCall(CallKind::Submit, kSubmitPumps, [copy](Call& call) {
        SubmitResult& r = call.submit;
        r.id = copy.id;
        StoreItem item;
        // The order decides which code is seen: a forced code wins, then a missing item, then a
        // foreign owner. Ownership is checked against the stored item at completion, not when the
        // update was started.
        if (call.forced) r.result = call.forced;
        else if (!readStoreItem(copy.id, item)) r.result = kResultFileNotFound;
        else if (item.owner != steamId()) r.result = kResultAccessDenied;
        else r.result = kResultOk;
        if (r.result != kResultOk) return;
        if (copy.hasTitle) item.title = copy.title;
        if (copy.hasDescription) item.description = copy.description;
        if (copy.hasTags) item.tags = copy.tags;
        // Visibility has no flag of its own, so it is written with each successful submit, whether
        // or not the caller set it.
        item.visibility = copy.visibility;
        // The time must grow with each update because itemState compares it strictly with the
        // install stamp. Two submits in second 1000 store 1000 and 1001, so the second still shows
        // as newer.
        item.timeUpdated = std::max(now(), item.timeUpdated + 1);
        std::error_code ec;
        if (copy.hasContent) {
            const std::string content = itemFolder(copy.id) + "/content";
            // The old content goes first so that files absent from the new folder do not linger
            // among the copied ones.
            fs::remove_all(content, ec);
            std::string why;
            if (!copyPlainFiles(copy.contentFolder, content, kMaxDownloadBytes, why)) {
                r.result = 8;
                return;
            }
        }
        if (copy.hasPreview) fs::copy_file(copy.previewFile, itemFolder(copy.id) + "/preview.jpg",
                                           fs::copy_options::overwrite_existing, ec);
        if (!writeStoreItem(item)) r.result = 2;
    });
}

int itemUpdateProgress(uint64_t handle, uint64_t& processed, uint64_t& total) {
    processed = total = 0;
    auto it = store().updateSubmittedAt.find(handle);
    if (it == store().updateSubmittedAt.end()) return 0;
    // Capped so that the status stays at 5 once the call is due. Submitted at pump 10: pump 10
    // gives step 0 and status 1, pump 13 gives step 3 and status 4, pump 14 and later give step 4
    // and status 5. A handle never submitted gives status 0.
    const uint64_t step = std::min<uint64_t>(pumps() - it->second, kSubmitPumps - 1);
    total = kSubmitPumps;
    processed = step;
    return int(step) + 1;
}

bool submitResult(CallHandle handle, SubmitResult& out) {
    Call call;
    if (!takeCall(handle, CallKind::Submit, call)) return false;
    out = call.submit;
    return true;
}

CallHandle sendQuery(const QueryRequest& request) {
    if (isRunning()) store().lastQuery = request;
    return startCall(CallKind::Query, kCallPumps, [request](Call& call) {
        QueryResult& r = call.query;
        r.result = call.forced ? call.forced : kResultOk;
        if (r.result != kResultOk) return;
        std::vector<StoreItem> matched;
        std::map<uint64_t, int64_t> subscribed;
        // Copied once, at completion, so filtering and sorting below use the same list; the file's
        // values serve as sort keys.
        if (request.order == 4) subscribed = storedSubscriptions();
        std::error_code ec;
        const std::string needle = lower(request.searchText);
        for (fs::directory_iterator it(workshopRoot() + "/items", ec), end; !ec && it != end; it.increment(ec)) {
            uint64_t id = 0;
            StoreItem item;
            // Entries with a non-canonical name, or without a readable item.ini, are skipped
            // without failing the query.
            if (!itemIdFromName(it->path().filename().string(), id) || !readStoreItem(id, item)) continue;
            if (item.tags.find("Maps") == std::string::npos) continue;
            // Only public items of others are listed; "friends" counts as hidden here, while the
            // user's own items appear at any visibility.
            if (item.visibility != 0 && item.owner != steamId()) continue;
            if (request.order == 4 && subscribed.count(id) == 0) continue;
            if (request.order == 5 && !needle.empty() && lower(item.title).find(needle) == std::string::npos &&
                lower(item.description).find(needle) == std::string::npos)
                continue;
            matched.push_back(std::move(item));
        }
        // Votes are widened to signed 64 bits before subtracting, so 3 up and 5 down rank as -2
        // instead of wrapping to a huge number. In order 4 each matched id is already in
        // `subscribed`, so the lookup by brackets inserts nothing.
        auto order = [&](const StoreItem& a, const StoreItem& b) {
            switch (request.order) {
            case 0: return int64_t(a.votesUp) - a.votesDown > int64_t(b.votesUp) - b.votesDown;
            case 1: return a.votesUp + a.subscribers > b.votesUp + b.subscribers;
            case 2: return a.timeCreated > b.timeCreated;
            case 3: return a.subscribers > b.subscribers;
            case 4: return subscribed[a.id] > subscribed[b.id];
            default: return a.votesUp > b.votesUp;
            }
        };
        // Equal items fall back to ascending id, which keeps pages consistent between queries
        // whatever order the folder is listed in.
        std::stable_sort(matched.begin(), matched.end(), [&](const StoreItem& a, const StoreItem& b) {
            return order(a, b) || (!order(b, a) && a.id < b.id);
        });
        // Counts the matches before paging, so a page past the end returns no items but still the
        // full total.
        r.total = uint32_t(matched.size());
        // Page numbers start at 1 and 0 is read as 1; page 2 starts at index 50. previewUrls gets
        // an empty string for an item without preview so that both lists keep matching indexes.
        const size_t first = size_t(std::max<uint32_t>(request.page, 1) - 1) * kPageSize;
        for (size_t i = first; i < matched.size() && i < first + kPageSize; ++i) {
            const std::string preview = itemFolder(matched[i].id) + "/preview.jpg";
            r.previewUrls.push_back(fs::exists(preview, ec) ? "file://" + preview : std::string());
            r.items.push_back(matched[i]);
        }
    });
}

bool queryResult(CallHandle handle, QueryResult& out) {
    Call call;
    if (!takeCall(handle, CallKind::Query, call)) return false;
    out = std::move(call.query);
    return true;
}

void subscribeItem(uint64_t id, bool on) {
    if (!isRunning()) return;
    std::map<uint64_t, int64_t> subs = readPairs(subscriptionsPath());
    // Asking for the state already stored changes nothing, which also keeps it from starting a new
    // lag.
    if ((subs.count(id) != 0) == on) return;
    // The value is the sort key for "newest subscription first". Multiplying the seconds by 1000
    // leaves room for the list size as a tie-breaker: at second 1700000000 with 3 subscriptions
    // stored the key is 1700000000003, and the next one in that second gets a key ending in 004.
    if (on) subs[id] = int64_t(std::time(nullptr)) * 1000 + int64_t(subs.size());
    else subs.erase(id);
    writePairs(subscriptionsPath(), subs);
    store().subscriptionLag[id] = pumps() + kCallPumps;
}

std::vector<uint64_t> subscribedItems() {
    std::vector<uint64_t> ids;
    if (!isRunning()) return ids;
    const std::map<uint64_t, int64_t>& stored = storedSubscriptions();
    for (const auto& [id, when] : stored)
        if (isSubscribedNow(stored, id)) ids.push_back(id);
    return ids;
}

uint64_t subscriptionFileReads(uint64_t* lines) {
    if (lines) *lines = subscriptionCache().linesRead;
    return subscriptionCache().reads;
}

void setUserVote(uint64_t id, bool up) {
    if (!isRunning()) return;
    std::map<uint64_t, int64_t> votes = readPairs(votesPath());
    votes[id] = up ? 1 : -1;
    writePairs(votesPath(), votes);
}

int userVote(uint64_t id) {
    const auto votes = readPairs(votesPath());
    auto it = votes.find(id);
    return it == votes.end() ? 0 : int(it->second);
}

uint32_t itemState(uint64_t id) {
    if (!isRunning()) return 0;
    uint32_t state = isSubscribedNow(storedSubscriptions(), id) ? kItemSubscribed : 0;
    if (isPlainFolder(installFolder(id))) {
        state |= kItemInstalled;
        StoreItem item;
        const auto stamp = readPairs(stampPath(id));
        // The installed copy is outdated when the item's update time is later than the one stamped
        // at install. With no stamp, or with the item gone from the store, the bit stays clear.
        if (readStoreItem(id, item) && !stamp.empty() && item.timeUpdated > stamp.begin()->first)
            state |= kItemNeedsUpdate;
    }
    if (store().downloads.count(id)) state |= kItemDownloading;
    return state;
}

bool downloadItem(uint64_t id) {
    // One download per item at a time; a second request is refused until pumpStore has removed the
    // first.
    if (!isRunning() || store().downloads.count(id)) return false;
    StoreItem item;
    if (!readStoreItem(id, item)) return false;
    store().downloads[id] = Download{pumps() + kCallPumps + 1, 0};
    return true;
}

bool downloadInfo(uint64_t id, uint64_t& done, uint64_t& total) {
    auto it = store().downloads.find(id);
    if (it == store().downloads.end()) return false;
    total = 100;
    // Progress is derived from the remaining pumps, not from bytes. With 3 pumps in all, 3 left
    // gives 0, 2 left gives 34, 1 left gives 67 and none left gives 100.
    const uint64_t left = it->second.readyAt > pumps() ? it->second.readyAt - pumps() : 0;
    done = total - std::min<uint64_t>(total, left * total / (kCallPumps + 1));
    return true;
}

// The stamp is the item's update time at install, 0 when no stamp can be read. The outputs are
// untouched when the result is false.
bool installInfo(uint64_t id, std::string& folder, uint32_t& stamp) {
    std::error_code ec;
    if (!isRunning() || !isPlainFolder(installFolder(id))) return false;
    const auto stamps = readPairs(stampPath(id));
    folder = fs::absolute(installFolder(id), ec).string();
    stamp = stamps.empty() ? 0 : uint32_t(stamps.begin()->first);
    return true;
}

void setDownloadListener(std::function<void(uint64_t, int)> listener) { store().listener = std::move(listener); }

// Finishes the downloads that are due. Content is copied into a ".part" folder and renamed into
// place, so a refused or failed copy leaves an earlier install as it was.
void pumpStore() {
    StoreState& s = store();
    const Forced forced = s.forced[size_t(CallKind::Download)];
    for (auto it = s.downloads.begin(); it != s.downloads.end();) {
        if (pumps() < it->second.readyAt) {
            ++it;
            continue;
        }
        const uint64_t id = it->first;
        // The entry is erased and the iterator moved on before the listener runs, so the listener
        // may queue the same item again; the new entry is due on a later pump.
        it = s.downloads.erase(it);
        int result = kResultOk;
        std::string why;
        // Built from the integer id only, never from anything in the item.
        const fs::path staging = workshopRoot() + "/installed/" + std::to_string(id) + ".part";
        std::error_code ec;
        // Clears what an interrupted earlier run may have left, which would otherwise end up mixed
        // into this install.
        fs::remove_all(staging, ec);
        StoreItem item;
        if (forced.code != 0 || forced.io) {
            result = forced.io ? 16 : forced.code;
            s.forced[size_t(CallKind::Download)] = Forced{};
        } else if (!readStoreItem(id, item)) {
            result = kResultFileNotFound;
        } else if (!copyPlainFiles(itemFolder(id) + "/content", staging, kMaxDownloadBytes, why)) {
            // The reason quotes file names from the item, already escaped.
            std::fprintf(stderr, "Workshop: contenido rechazado %llu: %s\n", (unsigned long long)id, why.c_str());
            // An item that has no content folder ends here too, since copyPlainFiles refuses a
            // missing source.
            result = 8;
        } else {
            // A rename cannot replace a folder that still has files in it, so the old install is
            // removed first, and only after the new copy is complete.
            fs::remove_all(installFolder(id), ec);
            fs::rename(staging, installFolder(id), ec);
            if (ec) result = 2;
            else writePairs(stampPath(id), {{item.timeUpdated, 0}});
        }
        fs::remove_all(staging, ec);
        if (s.listener) s.listener(id, result);
    }
}

// Counts calls made through startCall; downloads do not go through it and are not included.
uint64_t callsStarted(CallKind kind) { return store().started[size_t(kind)]; }
size_t openCalls() { return store().calls.size(); }
const QueryRequest& lastQuery() { return store().lastQuery; }

// Clears the state in memory and leaves the files on disk alone. The handle counters keep running,
// so a handle from before the reset cannot match a later call or update. The listener and the read
// counts also stay.
void resetStore() {
    StoreState& s = store();
    s.started = {};
    s.lastQuery = QueryRequest{};
    s.calls.clear();
    s.updates.clear();
    s.updateSubmittedAt.clear();
    s.downloads.clear();
    s.subscriptionLag.clear();
    s.forced = {};
    subscriptionCache().valid = false;
}

}  // namespace steam
