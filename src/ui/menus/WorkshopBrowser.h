// The main menu's Workshop screen: the notice about community content accepted
// once, five sort tabs, a search, pages of map cards and the detail view of one
// map to subscribe and play, vote, unsubscribe or open its page. All traffic
// goes through the Workshop services (steam/Workshop.h); the browser's own
// state lives in MenuState's workshop fields.
#pragma once
#include <cstdint>
#include <string>

struct ImDrawList;
struct ImVec2;
struct Settings;
struct WorkshopItem;
struct WorkshopItemStatus;
class MenuState;

// One frame of the screen; true when the settings changed (the notice was accepted).
bool drawWorkshopBrowser(MenuState& state, Settings& settings, float top, float W, float H, float s, bool esc);
// Opens the screen on the results already loaded (no new query), with that
// result's detail view, or the list for -1.
void openWorkshopBrowser(MenuState& state, int selected);
// The notice about maps made by other players; true when accepted.
bool drawCommunityNotice(MenuState& state, Settings& settings, float W, float H, float s, bool esc);
// An invisible button drawn as a menu panel with its label; true when clicked.
bool wsButton(MenuState& state, int id, const char* label, ImVec2 pos, float w, float h, float s, bool highlighted,
              bool enabled);
// The texture over the rectangle, its centre cropped so the picture keeps its
// proportions; nothing without a texture or with a zero size.
void drawImageCover(ImDrawList* draw, uint32_t texture, int texWidth, int texHeight, ImVec2 lo, ImVec2 hi,
                    float alpha);
// The texture coordinates drawImageCover uses (u0, v0, u1, v1).
void imageCoverUv(int texWidth, int texHeight, float rectWidth, float rectHeight, float uv[4]);
// "999", "1.0k", "12k", "1.5M".
std::string formatCount(uint64_t n);

// A card's vote line: "75%   4 votos", or "sin votos" without votes.
std::string workshopVotesText(const WorkshopItem& item);
// What the detail view's buttons do (ids 20 play / retry / subscribe and play,
// 21 and 22 the votes, 23 subscribe or unsubscribe, 24 the map's page, 25 back).
void pressWorkshopDetailButton(MenuState& state, const WorkshopItem& item, const WorkshopItemStatus& status, int id);

// The page of cards the grid shows over the loaded results.
struct WorkshopPageView {
    int pageSize = 6;   // two rows of the columns
    int first = 0;      // index of the page's first result
    int count = 0;      // cards on this page
    int pageCount = 1;  // from the loaded results and the service's total
    bool canPrevious = false;
    bool canNext = false;
    bool wantsMore = false;  // fewer loaded than the page needs and the service has more
};
WorkshopPageView workshopPageView(int loaded, int total, bool serviceHasMore, int page, int columns);

// The search's delay: counts down by dt and restarts the query when it runs out.
void tickWorkshopSearch(MenuState& state, float dt);
// An installed map's file may be played only from the Workshop's install
// folder (or the game's own maps, which the sample items name).
bool workshopMapPathAllowed(const std::string& path);
// Plays an installed map: its path becomes the custom-map path and the menu
// result 24; false (with the status line set) when the path is refused.
bool playInstalledWorkshopMap(MenuState& state, const WorkshopItemStatus& status);
// The automatic start of a map chosen with "SUSCRIBIRSE Y JUGAR": once the
// pending map reads installed it starts; true on that frame.
bool startPendingWorkshopMap(MenuState& state, uint64_t id, const WorkshopItemStatus& status);
// The browser's own status line (a refused map), empty for none.
const std::string& workshopBrowserNotice();
