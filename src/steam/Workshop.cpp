// The Workshop client over the platform's store. See Workshop.h.
#include "steam/Workshop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include <stb/stb_image_write.h>

#include "app/asset_folders.h"
#include "app/text_files.h"
#include "render/gl.h"
#include "render/ImageFiles.h"
#include "steam/PreviewPicture.h"
#include "steam/Steam.h"
#include "steam/WorkshopStore.h"

namespace fs = std::filesystem;

namespace {

// Runs the game's side of the Workshop: browsing, preview pictures, votes, subscriptions and
// publishing. Browsing and publishing start a call, keep its handle in one of two function-local
// states, and let pumpWorkshop, meant to run once a frame, collect the answer and move to the next
// step. Cards copy texture names out of a shared preview cache, so whatever releases a picture
// must also clear the cards. Sample mode replaces the store with made-up entries and stops the
// pump. Texture work needs the GL context, so shutdownWorkshop has to run before that goes away.
constexpr const char* kNotOnline = "El Workshop necesita Steam abierto y con conexión.";
constexpr const char* kNoConnection = "Sin conexión con Steam. Probá de nuevo en un rato.";
// Seconds during which the player's own choice is shown in place of a store state that disagrees
// with it.
constexpr float kSubscriptionWindow = 15.0f;
constexpr int kMaxPreviewsInFlight = 4;
constexpr size_t kMaxPreviewBytes = 8388607;
// Pumps (one a frame) a picture is kept after its card was last drawn: a page
// left behind, or the browser closed, gives its pictures back.
constexpr uint64_t kPreviewKeepPumps = 30;
constexpr const char* kStorePageAddress = "steam://url/CommunityFilePage/";
constexpr const char* kAgreementAddress = "https://steamcommunity.com/sharedfiles/workshoplegalagreement";

struct PreviewEntry {
    uint32_t texture = 0;
    int32_t width = 0, height = 0;
};

struct PreviewJob {
    uint64_t id = 0;
    std::string url;
    uint64_t sentAt = 0;  // pump the job was sent; 0 = not sent
};

struct InstallEntry {
    uint32_t stamp = 0;
    std::string mapFile;
};

struct WorkshopState {
    std::vector<WorkshopItem> results;
    bool sampleMode = false;
    int mode = 0;
    std::string search;
    // The next page to ask for, not the last one shown. It advances only after an answer has been
    // added to the results, so a failed query can be repeated for the same page.
    uint32_t page = 1;
    uint32_t total = 0;
    bool morePages = false;
    // Set when the mode or search changes while a query is pending; the answer to that query is
    // then thrown away.
    bool requery = false;
    steam::CallHandle pendingQuery = 0;
    std::string statusText;
    std::map<uint64_t, PreviewEntry> previews;
    // An id stays here after its picture was refused, so drawing the card again does not fetch it
    // again. Releasing a held picture removes the id.
    std::set<uint64_t> previewRequested;
    std::map<uint64_t, uint64_t> previewShownAt;  // id -> pump its card was last drawn
    std::vector<PreviewJob> previewJobs;
    std::map<uint64_t, int> votes;
    std::map<uint64_t, bool> subscribeWanted;
    // An entry here means the choice in subscribeWanted still overrides what the store reports.
    std::map<uint64_t, double> subscribeTime;
    // Ids whose download was already started from workshopItemStatus, which may run every frame;
    // without this mark it would ask again on each call.
    std::set<uint64_t> downloadRequested;
    std::set<uint64_t> downloadFailed;
    std::map<uint64_t, InstallEntry> installs;
    bool listenerSet = false;
    // Counts the pumpWorkshop calls that did work. Picture ages are measured with it, so they
    // stand still in sample mode; the lag of preview jobs uses steam::pumpCount() instead.
    uint64_t pumpCalls = 0;
};

WorkshopState& ws() {
    static WorkshopState s;
    return s;
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A texture from RGBA rows (top first); 0 without a GL context.
uint32_t makeTexture(const uint8_t* rgba, int width, int height) {
    // The GL entry points are pointers that stay null until they are loaded, so this also covers
    // running without a window.
    if (glGenTextures == nullptr || width <= 0 || height <= 0) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // 4 is GL's default alignment, put back for uploads elsewhere.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Zeroes the caller's name as well, so a second call on the same variable does nothing.
void deleteTexture(uint32_t& texture) {
    if (texture != 0 && glDeleteTextures != nullptr) glDeleteTextures(1, &texture);
    texture = 0;
}

// Reads a "file://" address inside the store; false like a missing page for
// anything else or a body over the limit.
bool fetchPreview(const std::string& url, std::string& body) {
    const std::string prefix = "file://";
    if (url.compare(0, prefix.size(), prefix) != 0) return false;
    std::error_code ec;
    // Both paths are resolved through links and ".." before they are compared, so the test sees
    // where the file really lies and not how the address spells it.
    const fs::path path = fs::weakly_canonical(url.substr(prefix.size()), ec);
    const fs::path store = fs::weakly_canonical(steam::workshopRoot() + "/items", ec);
    if (ec) return false;
    // The comparison goes by path component, and the store's components must all match. A sibling
    // folder such as "items2" therefore does not pass for "items", as it would in a plain text
    // prefix test.
    const auto [storeEnd, pathIt] = std::mismatch(store.begin(), store.end(), path.begin(), path.end());
    if (storeEnd != store.end() || !fs::is_regular_file(path, ec)) return false;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || size < 1 || size > kMaxPreviewBytes) return false;
    std::ifstream in(path, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(in), {});
    // A file that changed length between the size check and the read counts as a failed fetch.
    return body.size() == size;
}

// Caches the picture and hands it to the cards already listed; cards listed later pick it up in
// collectWorkshopQuery. A refused body leaves no cache entry. Without a GL context the entry is
// still stored, with texture 0.
void finishPreview(uint64_t id, const std::string& body) {
    PreviewPixels picture;
    if (!decodePreviewPicture(body, picture)) {
        std::fprintf(stderr, "Workshop: foto rechazada %llu\n", (unsigned long long)id);
        return;
    }
    const PreviewEntry entry{makeTexture(picture.rgba.data(), picture.width, picture.height), picture.width,
                             picture.height};
    ws().previews[id] = entry;
    for (WorkshopItem& item : ws().results)
        if (item.id == id) {
            item.previewTexture = entry.texture;
            item.previewWidth = entry.width;
            item.previewHeight = entry.height;
        }
}

// The pictures of cards not drawn for a while go, so that browsing page after
// page holds only what is on screen; drawn again, a card asks for its picture anew.
void releaseUnshownPreviews() {
    WorkshopState& s = ws();
    for (auto it = s.previews.begin(); it != s.previews.end();) {
        const auto shown = s.previewShownAt.find(it->first);
        // A card last drawn at call 100 keeps its picture through call 130 and loses it at 131. A
        // picture with no record of being drawn goes at once.
        if (shown != s.previewShownAt.end() && s.pumpCalls - shown->second <= kPreviewKeepPumps) {
            ++it;
            continue;
        }
        const uint64_t id = it->first;
        deleteTexture(it->second.texture);
        it = s.previews.erase(it);
        // Without this, requestPreview would find the id already requested and never queue it
        // again.
        s.previewRequested.erase(id);
        s.previewShownAt.erase(id);
        for (WorkshopItem& item : s.results)
            if (item.id == id) item.previewTexture = 0, item.previewWidth = item.previewHeight = 0;
    }
}

// Sends waiting jobs in order and finishes those whose simulated delay has passed. New jobs join
// at the back, so the sent ones come first and inFlight is complete by the time the first unsent
// job is reached. A job that finishes does not count, which lets a waiting one take its slot in
// the same pass.
void pumpPreviews() {
    int inFlight = 0;
    auto& jobs = ws().previewJobs;
    for (auto it = jobs.begin(); it != jobs.end();) {
        if (it->sentAt == 0) {
            if (inFlight >= kMaxPreviewsInFlight) {
                ++it;
                continue;
            }
            // The added 1 keeps 0 free to mean "not sent", even when the pump count is still 0.
            it->sentAt = steam::pumpCount() + 1;
        }
        if (steam::pumpCount() < it->sentAt + steam::kCallPumps) {
            ++inFlight;
            ++it;
            continue;
        }
        std::string body;
        if (fetchPreview(it->url, body)) finishPreview(it->id, body);
        // The job goes whether or not the picture could be read or decoded; there is no second try
        // from here.
        it = jobs.erase(it);
    }
}

// Asks for the page in s.page. The subscription list is requested without the search text, and
// collectWorkshopQuery filters it by title instead. In the other modes a non-empty search replaces
// the chosen order with order 5. A handle of 0 means the call was not made, which also leaves
// nothing pending.
void sendWorkshopQuery() {
    WorkshopState& s = ws();
    steam::QueryRequest request;
    request.page = s.page;
    if (s.mode == Subscribed) {
        request.order = 4;
    } else {
        request.order = s.search.empty() ? std::clamp(s.mode, 0, 3) : 5;
        if (s.mode == Trending && s.search.empty()) request.trendDays = 7;
        request.searchText = s.search;
    }
    s.pendingQuery = steam::sendQuery(request);
    if (s.pendingQuery == 0) s.statusText = "No se pudo consultar el Workshop.";
}

void collectWorkshopQuery() {
    WorkshopState& s = ws();
    bool io = false;
    if (!steam::callCompleted(s.pendingQuery, io)) return;
    steam::QueryResult answer;
    const bool read = steam::queryResult(s.pendingQuery, answer);  // false on a failed call, released all the same
    s.pendingQuery = 0;
    // This answer belongs to an earlier mode or search. browseWorkshop already emptied the results
    // and reset the page to 1, so the new query can go out as it is. The old result was read first
    // so that its handle is released.
    if (s.requery) {
        s.requery = false;
        sendWorkshopQuery();
        return;
    }
    if (!read) {
        s.statusText = kNoConnection;
        return;
    }
    if (answer.result != steam::kResultOk) {
        s.statusText = workshopErrorText(answer.result);
        return;
    }
    const std::string needle = lowerCased(s.search);
    // Walked by index because the preview addresses come in a separate list, in the same order as
    // the items.
    for (size_t i = 0; i < answer.items.size(); ++i) {
        const steam::StoreItem& found = answer.items[i];
        if (found.banned) continue;
        if (s.mode == Subscribed && !needle.empty() && lowerCased(found.title).find(needle) == std::string::npos)
            continue;
        WorkshopItem item;
        item.id = found.id;
        item.title = found.title;
        item.description = found.description;
        item.owner = found.owner;
        item.votesUp = found.votesUp;
        item.votesDown = found.votesDown;
        item.timeCreated = found.timeCreated;
        item.timeUpdated = found.timeUpdated;
        item.previewUrl = answer.previewUrls[i];
        item.subscriptions = found.subscribers;
        // May be "[unknown]" for the first pumps; pumpWorkshop asks again later.
        item.author = steam::friendPersonaName(found.owner);
        if (auto p = s.previews.find(item.id); p != s.previews.end()) {
            item.previewTexture = p->second.texture;
            item.previewWidth = p->second.width;
            item.previewHeight = p->second.height;
        }
        s.results.push_back(std::move(item));
    }
    // This is the store's count. Banned items and the title filter are not subtracted, so the list
    // can end up shorter than the total.
    s.total = answer.total;
    // Uses the page just received, so it must come before the increment: after page 2 there is
    // more only if the total exceeds twice kPageSize. The 64-bit product cannot wrap, and an empty
    // page ends the list whatever the total says.
    s.morePages = !answer.items.empty() && uint64_t(s.page) * steam::kPageSize < answer.total;
    ++s.page;
}

// Listening for the store's download results, registered on first need.
void ensureDownloadListener() {
    if (ws().listenerSet) return;
    ws().listenerSet = true;
    // The listener captures nothing and goes through ws() on each call, so it holds no pointer
    // into the state. A successful download clears an earlier failure of the same item.
    steam::setDownloadListener([](uint64_t id, int result) {
        if (result == steam::kResultOk) {
            ws().downloadFailed.erase(id);
            return;
        }
        ws().downloadFailed.insert(id);
        std::fprintf(stderr, "Workshop: no se pudo bajar %llu (EResult %d)\n", (unsigned long long)id, result);
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Browsing
// ---------------------------------------------------------------------------

bool workshopAvailable() { return ws().sampleMode || workshopOnline(); }
bool workshopOnline() { return steam::isRunning() && steam::loggedOn(); }
uint64_t currentSteamId() { return steam::steamId(); }

// Starts a new list from page 1. Only one query runs at a time: if one is pending, the new choice
// is just recorded, and several quick changes lead to a single query for the last one. The votes,
// cached pictures and subscription choices are kept.
void browseWorkshop(int mode, const std::string& search) {
    WorkshopState& s = ws();
    s.mode = mode;
    s.search = search;
    s.sampleMode = false;
    s.results.clear();
    s.page = 1;
    s.statusText.clear();
    s.total = 0;
    s.morePages = false;
    if (!workshopOnline()) {
        s.statusText = kNotOnline;
        return;
    }
    if (s.pendingQuery == 0) sendWorkshopQuery();
    else s.requery = true;
}

const std::vector<WorkshopItem>& workshopResults() { return ws().results; }
bool workshopQueryPending() { return !ws().sampleMode && ws().pendingQuery != 0; }
bool workshopHasMorePages() { return !ws().sampleMode && ws().morePages; }
uint32_t workshopNextPage() { return ws().page; }

void loadNextWorkshopPage() {
    if (ws().sampleMode || ws().pendingQuery != 0 || !ws().morePages || !workshopOnline()) return;
    sendWorkshopQuery();
}

int workshopTotalResults() { return ws().sampleMode ? int(ws().results.size()) : int(ws().total); }
// The pointer refers to the stored text and holds only until that text changes.
const char* workshopStatusText() { return ws().statusText.empty() ? nullptr : ws().statusText.c_str(); }

void WorkshopItem::requestPreview() const {
    // Stamped before the early return, because cards that already have their picture must keep
    // renewing it or releaseUnshownPreviews takes it away.
    ws().previewShownAt[id] = ws().pumpCalls;
    if (previewTexture != 0 || previewUrl.empty() || !ws().previewRequested.insert(id).second) return;
    ws().previewJobs.push_back({id, previewUrl, 0});
}

int workshopPreviewsHeld() { return int(ws().previews.size()); }

int workshopPreviewJobs(int* inFlight) {
    if (inFlight) {
        *inFlight = 0;
        // Jobs still waiting for a slot count in the return value but not here.
        for (const PreviewJob& job : ws().previewJobs) *inFlight += job.sentAt != 0 ? 1 : 0;
    }
    return int(ws().previewJobs.size());
}

// ---------------------------------------------------------------------------
// Votes and subscriptions
// ---------------------------------------------------------------------------

int myWorkshopVote(uint64_t id) {
    // The store is asked once per item; after that the cached vote answers, and voteWorkshopItem
    // keeps it current. The 0 given in sample mode for an item without a vote is not cached.
    auto& votes = ws().votes;
    if (auto it = votes.find(id); it != votes.end()) return it->second;
    // The local store answers at once.
    if (!ws().sampleMode && steam::isRunning()) {
        votes[id] = steam::userVote(id);
        return votes[id];
    }
    return 0;
}

void voteWorkshopItem(uint64_t id, bool up) {
    // The old vote has to be read before it is overwritten, since the counts depend on it. With 10
    // up and 2 down, changing an up vote to down gives 9 and 3; a first down vote gives 10 and 3.
    // Repeating the same vote changes nothing.
    const int old = myWorkshopVote(id);
    if ((up && old == 1) || (!up && old == -1)) return;
    ws().votes[id] = up ? 1 : -1;
    for (WorkshopItem& item : ws().results) {
        if (item.id != id) continue;
        if (old == 1 && item.votesUp > 0) --item.votesUp;
        if (old == -1 && item.votesDown > 0) --item.votesDown;
        ++(up ? item.votesUp : item.votesDown);
    }
    if (!ws().sampleMode) steam::setUserVote(id, up);
}

void setWorkshopSubscribed(const WorkshopItem& item, bool on) {
    if (ws().sampleMode || !steam::isRunning()) return;
    steam::subscribeItem(item.id, on);
    ws().subscribeWanted[item.id] = on;
    ws().subscribeTime[item.id] = monotonicSeconds();
    // Lets workshopItemStatus start a download again after the player subscribes anew.
    ws().downloadRequested.erase(item.id);
}

// Builds the status afresh on each call, but it also acts: it can start a missing download, settle
// a pending subscription choice and refresh the cached map file. A caller that only wants to look
// still triggers these.
WorkshopItemStatus workshopItemStatus(uint64_t id) {
    WorkshopItemStatus st;
    WorkshopState& s = ws();
    if (s.sampleMode) {
        // The sample ids start at 3000000000, which divides by 3, so entries 0, 3, 6 and 9 show as
        // subscribed and installed.
        st.subscribed = st.installed = id % 3 == 0;
        if (st.installed) st.mapFile = assetsRoot() + "/maps/casa_dos_pisos.txt";
        return st;
    }
    if (!steam::isRunning()) return st;
    ensureDownloadListener();
    const uint32_t state = steam::itemState(id);
    st.subscribed = (state & steam::kItemSubscribed) != 0;
    if (auto t = s.subscribeTime.find(id); t != s.subscribeTime.end()) {
        const bool wanted = s.subscribeWanted[id];
        // The player's choice stops overriding once the store agrees or 15 seconds have passed.
        // Until then the button shows what was just chosen instead of flickering back.
        if (st.subscribed == wanted || monotonicSeconds() - t->second > kSubscriptionWindow) s.subscribeTime.erase(t);
        else st.subscribed = wanted;
    }
    st.installed = (state & steam::kItemInstalled) != 0;
    st.downloading = (state & (steam::kItemDownloading | steam::kItemDownloadPending)) != 0;
    // Starts a download for a subscribed item that is absent or outdated. The insert comes last,
    // so an id is marked only when all the other conditions hold, and it starts no second download
    // from here until the mark is cleared.
    if (st.subscribed && (!st.installed || (state & steam::kItemNeedsUpdate)) && !st.downloading &&
        s.downloadRequested.insert(id).second) {
        st.downloading = steam::downloadItem(id);
        if (!st.downloading) s.downloadFailed.insert(id);
    }
    // An item with an installed copy is not reported as failed, even if downloading its update
    // was.
    st.failed = s.downloadFailed.count(id) != 0 && !st.downloading && !st.installed;
    if (!st.failed && st.downloading) {
        uint64_t done = 0, total = 0;
        // With a total of 0 the progress keeps its initial value, which avoids a division by zero.
        if (steam::downloadInfo(id, done, total) && total != 0) st.progress = float(double(done) / double(total));
    }
    if (st.installed) {
        std::string folder;
        uint32_t stamp = 0;
        if (!steam::installInfo(id, folder, stamp)) {
            st.installed = false;
        } else {
            InstallEntry& entry = s.installs[id];
            // The folder is scanned only when the install's stamp changes or no map has been found
            // yet; otherwise the cached path serves.
            if (entry.mapFile.empty() || entry.stamp != stamp) entry = {stamp, firstMapFileIn(folder)};
            st.mapFile = entry.mapFile;
            // A folder without a map file counts as not installed, so an installed status always
            // carries a path.
            st.installed = !st.mapFile.empty();
        }
    }
    return st;
}

// Only clears the marks; the next workshopItemStatus call for the item starts the download if it
// is still needed.
void retryWorkshopDownload(uint64_t id) {
    ws().downloadFailed.erase(id);
    ws().downloadRequested.erase(id);
}

std::vector<std::string> subscribedMapFiles() {
    std::vector<std::string> files;
    if (!steam::isRunning()) return files;
    for (uint64_t id : steam::subscribedItems()) {
        // Asking for the status also starts any missing download, so calling this at start-up
        // brings subscribed maps in.
        WorkshopItemStatus st = workshopItemStatus(id);
        if (st.installed) files.push_back(std::move(st.mapFile));
    }
    return files;
}

std::string firstMapFileIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A folder named like a map is not one, nor a link to a file outside the store.
        if (it->path().extension() == ".txt" && fs::is_regular_file(it->symlink_status(typeError)))
            found.push_back(it->path().string());
    }
    if (found.empty()) return {};
    // Directory order is unspecified, so the smallest path is taken to give the same map each
    // time. The comparison is by bytes: "B.txt" comes before "a.txt".
    return *std::min_element(found.begin(), found.end());
}

void openWorkshopItemPage(uint64_t id) {
    if (!steam::isRunning()) return;
    std::printf("Steam: abrir %s%llu\n", kStorePageAddress, (unsigned long long)id);
}

void openWorkshopAgreement() {
    if (!steam::isRunning()) return;
    std::printf("Steam: abrir %s\n", kAgreementAddress);
}

// Fills the list without the store. A query still pending stays uncollected while sample mode
// lasts; the next online browseWorkshop finds it pending and has its answer discarded.
void loadSampleWorkshopMaps() {
    static const char* const kTitles[12] = {"Mansion del narco",  "Arena de cuchillos", "Shopping abandonado",
                                            "Comisaria 14",       "Puente colgante",    "Laberinto de containers",
                                            "Escuela vacia",      "Torre de 12 pisos",  "Pueblo fantasma",
                                            "Bunker",             "Estacionamiento",    "Isla prision"};
    static const char* const kAuthors[6] = {"halvane", "xX_splatter_Xx", "berto", "chico_cubo", "Tilde", "shiro"};
    WorkshopState& s = ws();
    s.sampleMode = true;
    s.results.clear();
    for (uint32_t i = 0; i < 12; ++i) {
        WorkshopItem item;
        item.id = 3000000000ull + i;
        item.title = kTitles[i];
        item.description = "Mapa de prueba numero " + std::to_string(i + 1) +
                           ". Paredes de ladrillo, dos pisos, escaleras y gente.";
        item.author = kAuthors[i % 6];
        // Popularity falls along the list: entry 0 gets 903 up, 0 down and 3612 subscriptions;
        // entry 6 gets 131 up, 42 % 40 = 2 down and 524 subscriptions.
        item.votesUp = 900 / (i + 1) + 3;
        item.votesDown = 7 * i % 40;
        item.subscriptions = 4ull * item.votesUp;
        s.results.push_back(std::move(item));
    }
}

// Previews are pumped before old ones are released, so a picture that arrives long after its card
// was last drawn goes in the same call. In sample mode nothing advances from here, publishing
// included.
void pumpWorkshop() {
    WorkshopState& s = ws();
    if (s.sampleMode || !steam::isRunning()) return;
    if (s.pendingQuery != 0) collectWorkshopQuery();
    pumpPreviews();
    releaseUnshownPreviews();
    pumpPublish();
    // Every 30th call asks again for names that were not known yet.
    if (++s.pumpCalls % 30 == 0)
        for (WorkshopItem& item : s.results)
            if (item.author.empty() || item.author == "[unknown]") item.author = steam::friendPersonaName(item.owner);
}

// Callers test for success before coming here; codes without a case of their own share the last
// text.
const char* workshopErrorText(int result) {
    switch (result) {
    case 3:
    case 16:
    case 20: return kNoConnection;
    case 8: return "Falta algo: título, archivo del mapa o la foto.";
    case 9: return "El mapa ya no existe en el Workshop.";
    case 15:
        return "Steam no dejó publicar: aceptá el acuerdo del Workshop o revisá que el juego tenga el Workshop activado.";
    case 17: return "Ese mapa fue bloqueado por un moderador.";
    case 21: return "Steam está en modo desconectado.";
    case 24: return "Tu cuenta no puede publicar en el Workshop (restringida o bloqueada).";
    case 25: return "No te queda espacio en Steam Cloud para publicar.";
    default: return "Steam devolvió un error al publicar.";
    }
}

// Changes ASCII letters only. The bytes of accented UTF-8 letters stay as they are, so a search
// for "é" does not match "É".
std::string lowerCased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Cuts to at most maxBytes without splitting a character. "añb" takes 4 bytes; cut at 2, position
// 2 is the second byte of "ñ", so the end steps back to 1 and "a" remains.
std::string cutUtf8(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// ---------------------------------------------------------------------------
// Publishing
// ---------------------------------------------------------------------------

namespace {

struct PublishState {
    WorkshopPublishStatus status;
    int stage = 0;  // 0 none, 1 creating, 2 uploading
    steam::CallHandle pending = 0;
    // A copy, because publishing goes on over many frames after the caller's request may be gone.
    WorkshopPublishRequest request;
    std::function<void(uint64_t)> onCreated;
    uint64_t update = 0;
    uint32_t previewTexture = 0;
};

PublishState& ps() {
    static PublishState s;
    return s;
}

// Leaves the status active, so the error can still be shown, while finished stops pumpPublish from
// going further.
void failPublish(const char* text) {
    ps().status.finished = true;
    ps().status.succeeded = false;
    ps().status.errorText = text;
    ps().status.statusText.clear();
}

// A handle of 0 is not checked here; the next pumpPublish reports it as a lost connection.
void startCreate() {
    ps().pending = steam::createItem();
    ps().stage = 1;
    ps().status.statusText = "Creando el mapa en el Workshop...";
}

// Needs status.itemId to be set, since it names both the staging folder and the update. The map is
// copied into a folder of its own because the whole folder is given as the item's content.
void startItemUpload() {
    PublishState& p = ps();
    const uint64_t id = p.status.itemId;
    std::error_code ec;
    // The folder's name is the item's number, nothing taken from the map.
    const fs::path staging = fs::absolute(fs::path("maps") / ".workshop" / std::to_string(id), ec);
    // Emptied first, or a map file left from an earlier upload of this item would be published
    // beside the new one.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const fs::path source(p.request.mapFile);
    ec.clear();
    if (!fs::is_regular_file(source, ec) ||
        !fs::copy_file(source, staging / source.filename(), fs::copy_options::overwrite_existing, ec) || ec) {
        failPublish("No se pudo preparar el archivo del mapa.");
        return;
    }
    p.update = steam::startItemUpdate(id);
    if (steam::ItemUpdate* u = steam::itemUpdate(p.update)) {
        u->title = cutUtf8(p.request.title, kWorkshopTitleBytes);
        u->hasTitle = true;
        u->description = cutUtf8(p.request.description, kWorkshopDescriptionBytes);
        u->hasDescription = true;
        // Any value other than 1 or 2 is sent as 0.
        u->visibility = p.request.visibility == 1 ? 1 : p.request.visibility == 2 ? 2 : 0;
        u->tags = "Maps";
        u->hasTags = true;
        u->contentFolder = staging.string();
        u->hasContent = true;
        // Without a picture on disk hasPreview is not set here, and the map is submitted without
        // one.
        if (!p.request.previewFile.empty() && fs::exists(p.request.previewFile, ec)) {
            u->previewFile = fs::absolute(p.request.previewFile, ec).string();
            u->hasPreview = true;
        }
    }
    p.pending = steam::submitItemUpdate(p.update, p.request.changeNote.empty() ? nullptr : p.request.changeNote.c_str());
    p.stage = 2;
    p.status.statusText = "Subiendo el mapa...";
}

}  // namespace

// An itemId of 0 creates a new item first, and any other goes straight to the upload. Progress and
// errors are read through publishStatus(), including the offline case, which finishes at once.
void publishToWorkshop(const WorkshopPublishRequest& request, std::function<void(uint64_t)> onCreated) {
    clearPublishStatus();
    PublishState& p = ps();
    p.status.active = true;
    p.request = request;
    p.onCreated = std::move(onCreated);
    p.stage = 0;
    p.pending = 0;
    if (!steam::isRunning() || !steam::loggedOn()) {
        p.status.finished = true;
        p.status.errorText = kNotOnline;
        return;
    }
    if (request.itemId != 0) {
        p.status.itemId = request.itemId;
        startItemUpload();
        return;
    }
    startCreate();
}

// Moves a publication one step per call: stage 1 waits for the new item's number and then starts
// the upload, and stage 2 follows the upload to its end. A finished or cleared status makes it do
// nothing.
void pumpPublish() {
    PublishState& p = ps();
    if (!p.status.active || p.status.finished) return;
    bool io = false;
    if (p.stage == 1) {
        if (p.pending != 0 && !steam::callCompleted(p.pending, io)) return;
        steam::CreateResult created;
        if (p.pending == 0 || !steam::createResult(p.pending, created)) {
            p.pending = 0;
            failPublish(kNoConnection);
            return;
        }
        p.pending = 0;
        if (created.result != steam::kResultOk) {
            failPublish(workshopErrorText(created.result));
            return;
        }
        p.status.itemId = created.id;
        // Accumulated with the submit answer, so a request to accept the agreement at either step
        // is kept.
        p.status.needsLegalAgreement |= created.needsAgreement;
        // Called before the upload starts, so the caller learns the new number even if the upload
        // then fails.
        if (p.onCreated) p.onCreated(created.id);
        startItemUpload();
    } else if (p.stage == 2) {
        uint64_t processed = 0, total = 0;
        static const char* const kSteps[] = {"Preparando...", "Preparando el mapa...", "Subiendo el mapa...",
                                             "Subiendo la foto...", "Terminando..."};
        const int step = steam::itemUpdateProgress(p.update, processed, total);
        if (total != 0) p.status.progress = float(double(processed) / double(total));
        // Steps 1 to 5 map to entries 0 to 4; any other value leaves the previous text in place.
        if (step >= 1 && step <= 5) p.status.statusText = kSteps[step - 1];
        if (p.pending != 0 && !steam::callCompleted(p.pending, io)) return;
        steam::SubmitResult submitted;
        if (p.pending == 0 || !steam::submitResult(p.pending, submitted)) {
            p.pending = 0;
            failPublish(kNoConnection);
            return;
        }
        p.pending = 0;
        p.status.needsLegalAgreement |= submitted.needsAgreement;
        // Only a request that named an item gets this second chance. Clearing the number means the
        // same answer for the new item is an ordinary failure, so creation cannot repeat
        // endlessly.
        if (submitted.result == steam::kResultFileNotFound && p.request.itemId != 0) {
            p.request.itemId = 0;  // that item is gone: make a new one
            startCreate();
        } else if (submitted.result == steam::kResultOk) {
            p.status.finished = p.status.succeeded = true;
            p.status.progress = 1.0f;
            p.status.statusText = "¡Publicado!";
        } else {
            failPublish(workshopErrorText(submitted.result));
        }
    }
}

const WorkshopPublishStatus& publishStatus() { return ps().status; }

// Resets only what is shown. The stage and pending handle remain, but with active false
// pumpPublish no longer follows them; the preview texture is kept too.
void clearPublishStatus() {
    WorkshopPublishStatus& st = ps().status;
    st.active = st.finished = st.succeeded = st.needsLegalAgreement = false;
    st.progress = 0.0f;
    st.statusText.clear();
    st.errorText.clear();
    st.itemId = 0;
}

// Gives the largest centred 16:9 area, in whole pixels. 1280x1024 keeps its width and gets height
// 720 with bottom 152; 2560x1080 would need height 1440, so it takes height 1080, width 1920 and
// left 320.
PreviewCrop workshopPreviewCrop(int width, int height) {
    PreviewCrop crop;
    crop.width = width;
    crop.height = width * 9 / 16;
    if (crop.height > height) {
        crop.height = height;
        crop.width = height * 16 / 9;
    }
    crop.left = (width - crop.width) / 2;
    crop.bottom = (height - crop.height) / 2;
    return crop;
}

bool makeWorkshopPreview(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Checks by division that the buffer holds all the rows, so large sizes cannot overflow a
    // product.
    if (width <= 0 || height <= 0 || rgba.size() / 4 / size_t(width) < size_t(height)) return false;
    const PreviewCrop crop = workshopPreviewCrop(width, height);
    // The crop's top row, counted from the frame's top (the buffer holds the bottom row first).
    const int top = height - crop.bottom - crop.height;
    const std::vector<uint8_t> out = averagedPixels(rgba.data(), width, height, true, crop.left, top, crop.width,
                                                    crop.height, kPreviewWidth, kPreviewHeight);
    // The on-screen preview is replaced before the file is written, so it can change even when
    // this function returns false.
    deleteTexture(ps().previewTexture);
    ps().previewTexture = makeTexture(out.data(), kPreviewWidth, kPreviewHeight);
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // Through a temporary file, so a crash mid-write never leaves half a picture to publish.
    AtomicFileWriter file(path);
    if (!file.open()) return false;
    stbi_flip_vertically_on_write(0);  // the rows are already top first
    const int ok = stbi_write_jpg_to_func(
        [](void* stream, void* data, int size) { std::fwrite(data, 1, size_t(size), static_cast<std::FILE*>(stream)); },
        file.stream(), kPreviewWidth, kPreviewHeight, 4, out.data(), 88);
    // A failed encode skips the commit, so the partial data does not become the final file.
    return ok != 0 && file.commit();
}

uint32_t workshopPreviewTexture() { return ps().previewTexture; }

// Returns to the initial state without deleting textures; shutdownWorkshop does that and must come
// first when some are held. The fresh state has listenerSet false, so removing the listener here
// matches it and the next status call registers it again.
void forgetWorkshopState() {
    ws() = WorkshopState{};
    ps() = PublishState{};
    steam::setDownloadListener(nullptr);
}

// Must run while the GL context is still current. The cards' copies are zeroed too, since they
// name textures that were just deleted.
void shutdownWorkshop() {
    for (auto& [id, entry] : ws().previews) deleteTexture(entry.texture);
    ws().previews.clear();
    for (WorkshopItem& item : ws().results) item.previewTexture = 0;
    deleteTexture(ps().previewTexture);
}
