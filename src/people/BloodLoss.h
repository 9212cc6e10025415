// Blood loss: the one rule every wound, burn, bite, cloud and lost limb follows
// when it takes blood from a body.
//
// Blood is a volume in litres, so a loss stops at an empty body and never
// leaves a negative figure behind (a corpse that loses a limb, a figure that
// bleeds on after death, a hit bigger than what is left). Death by blood loss is
// decided where the volume is read (a fraction under the fatal share), which an
// empty body passes just as an overdrawn one did.
#pragma once

#include <algorithm>

// The blood left after losing `litres`: the rest, or none.
inline float bloodAfterLoss(float blood, float litres) { return std::max(blood - litres, 0.0f); }

// Takes `litres` from a person. The fraction that every reader of the body
// goes by (blood over 5 litres) follows at once, so a shot's loss shows in the
// same frame, not only after the body's next update.
template <class Body>
void takeBlood(Body& body, float litres) {
    body.blood = bloodAfterLoss(body.blood, litres);
    body.bloodFraction = std::max(body.blood / 5.0f, 0.0f);
}
