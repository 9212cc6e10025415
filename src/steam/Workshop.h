// The Workshop as the game sees it: community maps browsed, voted, subscribed
// and downloaded from the platform's store, installed map files for the map
// lists, and the publishing of the map editor's maps. One module per process,
// main thread only; the frame end pumps it and shut-down releases its textures.
// Texts it returns are Spanish source texts the caller passes through tr.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct WorkshopItem {
    uint64_t id = 0;
    std::string title;
    std::string description;
    std::string author;  // empty or "[unknown]" until the platform knows the owner
    uint64_t owner = 0;
    uint32_t votesUp = 0;
    uint32_t votesDown = 0;
    uint64_t subscriptions = 0;
    uint32_t timeCreated = 0;
    uint32_t timeUpdated = 0;
    std::string previewUrl;
    uint32_t previewTexture = 0;
    int32_t previewWidth = 0;
    int32_t previewHeight = 0;

    // Queues the preview download once for the run.
    void requestPreview() const;
};

struct WorkshopItemStatus {
    bool subscribed = false;
    bool downloading = false;
    bool installed = false;  // installed and a map file was found
    bool failed = false;     // the last download failed and nothing is in progress
    float progress = 0.0f;
    std::string mapFile;
};

enum WorkshopBrowseMode { TopRated = 0, Trending = 1, Newest = 2, MostPlayed = 3, Subscribed = 4 };

bool workshopAvailable();
bool workshopOnline();
uint64_t currentSteamId();

void browseWorkshop(int mode, const std::string& search);
const std::vector<WorkshopItem>& workshopResults();
bool workshopQueryPending();
bool workshopHasMorePages();
void loadNextWorkshopPage();
int workshopTotalResults();
const char* workshopStatusText();  // null when there is nothing to say
uint32_t workshopNextPage();       // the page the next query asks for

int myWorkshopVote(uint64_t id);
void voteWorkshopItem(uint64_t id, bool up);
void setWorkshopSubscribed(const WorkshopItem& item, bool on);
WorkshopItemStatus workshopItemStatus(uint64_t id);
void retryWorkshopDownload(uint64_t id);
std::vector<std::string> subscribedMapFiles();
std::string firstMapFileIn(const std::string& folder);
void openWorkshopItemPage(uint64_t id);
void loadSampleWorkshopMaps();
void pumpWorkshop();
void shutdownWorkshop();
const char* workshopErrorText(int result);
std::string lowerCased(std::string text);
// The longest start of the text of at most maxBytes that does not split a
// UTF-8 character.
std::string cutUtf8(const std::string& text, size_t maxBytes);
// Drops every result, cache and pending call, as a fresh program starts
// (textures are not deleted: call shutdownWorkshop first when there are any).
void forgetWorkshopState();
// Preview jobs waiting or in flight, and how many are in flight.
int workshopPreviewJobs(int* inFlight = nullptr);
// Preview pictures held: those of cards drawn in the last few frames.
int workshopPreviewsHeld();

// ---- Publishing ----
struct WorkshopPublishRequest {
    uint64_t itemId = 0;  // 0 creates a new item
    std::string title;
    std::string description;
    std::string changeNote;
    std::string mapFile;
    std::string previewFile;
    int32_t visibility = 0;  // 0 everyone, 1 friends, 2 only me
};

struct WorkshopPublishStatus {
    bool active = false;
    bool finished = false;
    bool succeeded = false;
    bool needsLegalAgreement = false;
    float progress = 0.0f;
    std::string statusText;
    std::string errorText;
    uint64_t itemId = 0;
};

constexpr size_t kWorkshopTitleBytes = 128;
constexpr size_t kWorkshopDescriptionBytes = 7999;

void publishToWorkshop(const WorkshopPublishRequest& request, std::function<void(uint64_t)> onCreated);
void pumpPublish();
const WorkshopPublishStatus& publishStatus();
void clearPublishStatus();
// Crops the frame (RGBA, bottom row first) to 16:9 around its centre, shrinks
// it to 640 x 360 and writes it as a JPEG; false (nothing written) on a bad size
// or a short buffer.
bool makeWorkshopPreview(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
// The crop makeWorkshopPreview takes of a frame: size and bottom-left corner.
struct PreviewCrop {
    int width = 0, height = 0, left = 0, bottom = 0;
};
PreviewCrop workshopPreviewCrop(int width, int height);
uint32_t workshopPreviewTexture();
void openWorkshopAgreement();

namespace Workshop {
inline void update() { pumpWorkshop(); }
inline void shutdown() { shutdownWorkshop(); }
}  // namespace Workshop
