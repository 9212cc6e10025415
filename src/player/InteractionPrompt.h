// The interact key's offer of a frame. The rules that offer something for the
// key run one after another in the frame (the saddle, the vehicles and their
// cargo, the food stall, the boats, the submarines, the seaplane, what the eye
// looks at, the machine guns, a grenade to throw back), and the first rule that
// offers owns the key: its text is the prompt shown and its action is what the
// key does. A later rule offers nothing that frame, so the prompt never names
// one thing while the key does another.
#pragma once

#include <string>
#include <string_view>

// True when the rule may offer: the prompt was still empty and now holds the
// offer. False when an earlier rule of the frame offered already; the rule
// then neither shows its text nor acts on the key.
inline bool claimPrompt(std::string& prompt, std::string_view offer) {
    if (!prompt.empty()) return false;
    prompt.assign(offer);
    return true;
}
