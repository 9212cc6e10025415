// Small pure pieces of the main loop's frame end: the rich-presence token for
// the state of the frame, the sender that only talks to the platform when the
// token changes, and the window title.
#pragma once
#include <cstddef>
#include <string>

// What the rich-presence choice looks at, read at the end of a game frame.
struct PresenceInputs {
    int screen = 1;
    bool mapEditorOpen = false;
    bool droneMission = false;
    bool robotMode = false;
    bool godMode = false;
    int mapKind = 0;
};

// The token for the state; the first rule that applies wins.
const char* chooseRichPresence(const PresenceInputs& in);

// Sends "steam_display" only when the token differs from the last one sent,
// and nothing while the platform client is not running.
class RichPresenceSender {
public:
    // Returns true when a value was sent.
    bool send(const char* token);
    const std::string& last() const { return last_; }

private:
    std::string last_;
};

// What the window title shows.
struct TitleInputs {
    double fps = 0.0;
    const char* weaponName = "";
    bool slowMotion = false;
    int living = 0;
    int objects = 0;
    int cubes = 0;
    int particles = 0;
};

// Formats the title into buf (cut to size); returns the length written.
size_t formatWindowTitle(char* buf, size_t size, const TitleInputs& in);
