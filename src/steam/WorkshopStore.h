// The platform's Workshop store: community items kept on disk under the
// platform root, in "workshop/items/<id>/" (item.ini, content/, preview.jpg),
// with the user's subscriptions and votes beside them and installs under
// "workshop/installed/<id>/". Calls answer a couple of pumps later through a
// call handle, as an online store would; tests can make the next call of a
// kind answer with another result code or fail on input/output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace steam {

using CallHandle = uint64_t;  // 0 = no call
constexpr int kResultOk = 1;
constexpr int kResultFileNotFound = 9;
constexpr int kResultAccessDenied = 15;
constexpr int kCallPumps = 2;           // pumps before a call completes
constexpr uint64_t kMaxDownloadBytes = 64ull << 20;  // one item's content
constexpr int kPageSize = 50;

// Item-state bits.
constexpr uint32_t kItemSubscribed = 1, kItemInstalled = 4, kItemNeedsUpdate = 8, kItemDownloading = 16,
                   kItemDownloadPending = 32;

enum class CallKind { Query, Create, Submit, Download, Count };
// The next call of the kind answers with the code (or an input/output failure).
void failNextCall(CallKind kind, int resultCode, bool ioFailure = false);

struct StoreItem {
    uint64_t id = 0;
    std::string title, description;
    uint64_t owner = 0;
    int visibility = 0;  // 0 public, 1 friends, 2 private
    std::string tags;
    uint32_t votesUp = 0, votesDown = 0;
    uint64_t subscribers = 0;
    uint32_t timeCreated = 0, timeUpdated = 0;
    bool banned = false;
};

std::string workshopRoot();  // root() + "/workshop"
std::string itemFolder(uint64_t id);
bool readStoreItem(uint64_t id, StoreItem& item);
bool writeStoreItem(const StoreItem& item);
// Adds an item owned by someone (tests and the benchmark fill the store so).
uint64_t addStoreItem(StoreItem item, const std::string& contentFolder);

// Whether the call completed; ioFailure tells a failed one. Reading its result
// (createResult, submitResult, queryResult) releases a completed call, failed
// or not; a call whose result is never read stays open.
bool callCompleted(CallHandle call, bool& ioFailure);

// CreateItem: an item owned by the user.
CallHandle createItem();
struct CreateResult {
    int result = 0;
    uint64_t id = 0;
    bool needsAgreement = false;
};
bool createResult(CallHandle call, CreateResult& out);

// An item update: title, description, visibility, tags, content folder and
// preview, submitted together; progress runs through statuses 1..5.
uint64_t startItemUpdate(uint64_t id);
struct ItemUpdate {
    uint64_t id = 0;
    std::string title, description, tags, contentFolder, previewFile, changeNote;
    int visibility = 0;
    bool hasTitle = false, hasDescription = false, hasContent = false, hasPreview = false, hasTags = false;
};
ItemUpdate* itemUpdate(uint64_t handle);
CallHandle submitItemUpdate(uint64_t handle, const char* changeNote);
int itemUpdateProgress(uint64_t handle, uint64_t& processed, uint64_t& total);
struct SubmitResult {
    int result = 0;
    bool needsAgreement = false;
    uint64_t id = 0;
};
bool submitResult(CallHandle call, SubmitResult& out);

// Queries. Order: 0 votes, 1 trend, 2 newest, 3 subscribers, 4 the user's
// subscriptions (newest subscription first), 5 text search.
struct QueryRequest {
    int order = 0;
    std::string searchText;
    uint32_t page = 1;
    int trendDays = 0;
};
CallHandle sendQuery(const QueryRequest& request);
struct QueryResult {
    int result = 0;
    std::vector<StoreItem> items;
    std::vector<std::string> previewUrls;
    uint32_t total = 0;
};
bool queryResult(CallHandle call, QueryResult& out);

// Subscriptions and votes of the user (answered at once; the store's own
// state lags a couple of pumps behind a subscription).
void subscribeItem(uint64_t id, bool on);
// Read from the subscriptions file at most once a call, and again only when
// the file changed; at most kMaxListLines subscriptions.
std::vector<uint64_t> subscribedItems();
// How many times the subscriptions file was read since the program started,
// and (when given) how many of its lines in all.
uint64_t subscriptionFileReads(uint64_t* lines = nullptr);
void setUserVote(uint64_t id, bool up);
int userVote(uint64_t id);  // 1, -1 or 0

uint32_t itemState(uint64_t id);
// Starts copying the item's content into its install folder; the result is
// handed to the download listener a few pumps later.
bool downloadItem(uint64_t id);
bool downloadInfo(uint64_t id, uint64_t& done, uint64_t& total);
bool installInfo(uint64_t id, std::string& folder, uint32_t& stamp);
void setDownloadListener(std::function<void(uint64_t id, int result)> listener);

// What the store was asked: calls started per kind and the last query.
uint64_t callsStarted(CallKind kind);
const QueryRequest& lastQuery();
size_t openCalls();  // started and not yet released

// Called by runCallbacks once a pump.
void pumpStore();
void resetStore();

}  // namespace steam
