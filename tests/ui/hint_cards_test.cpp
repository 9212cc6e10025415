// The hint cards as scripted frames: which card comes up, when it goes, and
// which bits of the seen mask it leaves.
#include <gtest/gtest.h>

#include <functional>

#include "imgui.h"
#include "ui/headless_ui.h"
#include "ui/hud/HintCards.h"

namespace {

// Plays the hint cards through fixed 60 Hz steps and checks the card shown, its fade and timers,
// and the bits set in the seen mask. A Script holds the cards with the facts, flags and mask they
// read; a case changes facts or flags between calls to run(), which feeds them to update() step by
// step. A second test covers test runs, which keep a mask of their own and can force a card, and
// the last one queries the condition functions directly.
constexpr float kStep = 1.0f / 60.0f;

// A sandbox on a lit map with a plain weapon: cards 5 to 8 apply.
HintCardFacts sandbox() {
    HintCardFacts f;
    // 2 is the lit map here; the conditions test uses 1 for a dark one.
    f.mapKind = 2;
    f.weaponHeld = true;
    f.healthModel = true;
    return f;
}

// One play session. The mask and changed build up over all run() calls, so a case can check them
// at its end.
struct Script {
    HintCards cards;
    HintCardFacts facts = sandbox();
    HintCardFlags flags;
    int mask = 0;
    bool changed = false;
    // Rounds to whole steps, so float error cannot drop one: 2.9 s is 174 updates and kStep is
    // exactly one.
    void run(float seconds) {
        // update() stands left of the || so that it still runs once changed is true; the other way
        // round the cards would freeze. The final false means no drawing, so no ImGui context is
        // needed.
        for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) changed = cards.update(facts, mask, flags, kStep, false) || changed;
    }
    bool seen(int card) const { return (mask >> card) & 1; }
};

}  // namespace

TEST(HintCards, ScriptedSituations) {
    struct Case {
        const char* name;
        std::function<void(Script&)> play;
    };
    const Case cases[] = {
        {"the first card comes 3 s after play starts, in priority order", [](Script& s) {
             // 2.9 s is just short of the 3 s delay and 3.1 s just past it. Card 5 wins as the
             // first of 5 to 8.
             s.run(2.9f);
             EXPECT_EQ(s.cards.current(), -1);
             s.run(0.2f);
             EXPECT_EQ(s.cards.current(), 5);
         }},
        {"bleeding pre-empts the spawn-menu card after 0.35 s and leaves its bit clear", [](Script& s) {
             s.run(3.1f);
             ASSERT_EQ(s.cards.current(), 5);
             s.facts.bleedRate = 0.01f;
             // A single step withdraws the card. The replacement is still absent after 0.32 s and
             // present after 0.42 s, either side of 0.35 s.
             s.run(kStep);
             EXPECT_EQ(s.cards.current(), -1);
             s.run(0.3f);
             EXPECT_EQ(s.cards.current(), -1);
             s.run(0.1f);
             EXPECT_EQ(s.cards.current(), 0);
             EXPECT_FALSE(s.seen(5));
         }},
        {"opening the health panel learns the bleeding card at once and fades it out", [](Script& s) {
             s.facts.bleedRate = 0.01f;
             // Half a second past the start delay, enough for the fade to come close to full.
             s.run(3.5f);
             ASSERT_EQ(s.cards.current(), 0);
             EXPECT_GT(s.cards.fade(), 0.9f);
             s.flags.healthPanelOpen = true;
             s.run(kStep);
             EXPECT_EQ(s.cards.current(), -1);
             EXPECT_TRUE(s.seen(0));
             // current() is already -1 while the fade runs down, so the two are checked
             // separately.
             s.run(0.3f);
             EXPECT_FLOAT_EQ(s.cards.fade(), 0.0f);
         }},
        {"a situation already handled sets its bit unseen", [](Script& s) {
             s.facts.bleedRate = 0.01f;
             s.flags.healthPanelOpen = true;
             s.run(3.1f);
             EXPECT_TRUE(s.seen(0));
             EXPECT_NE(s.cards.current(), 0);
         }},
        {"an arterial bleed shows its own card, not the venous one", [](Script& s) {
             s.facts.bleedRate = 0.05f;
             s.facts.arterialBleed = true;
             s.run(3.1f);
             EXPECT_EQ(s.cards.current(), 1);
         }},
        {"withdrawn before 6 s: the bit stays clear and the card may return", [](Script& s) {
             s.run(3.1f);
             ASSERT_EQ(s.cards.current(), 5);
             // The card has been up for about 3.1 s, under the 6 s that count as read.
             s.run(3.0f);
             s.facts.modeRunning = true;
             s.run(kStep);
             EXPECT_EQ(s.cards.current(), -1);
             EXPECT_FALSE(s.seen(5));
             s.facts.modeRunning = false;
             s.run(2.1f);
             EXPECT_EQ(s.cards.current(), 5);
         }},
        {"withdrawn after 6 s: learnt", [](Script& s) {
             s.run(3.1f);
             // About 7.1 s on screen, past the 6 s mark.
             s.run(7.0f);
             s.facts.modeRunning = true;
             s.run(kStep);
             EXPECT_EQ(s.cards.current(), -1);
             EXPECT_TRUE(s.seen(5));
         }},
        {"a card that runs out of time is learnt", [](Script& s) {
             s.run(3.1f);
             // Card 5 has now had about 14.1 s, past its time limit, and the pause has only just
             // begun to count down from 8.
             s.run(14.1f);
             EXPECT_TRUE(s.seen(5));
             EXPECT_EQ(s.cards.current(), -1);
             EXPECT_GT(s.cards.pause(), 7.5f) << "eight seconds before the next card";
         }},
        {"the pause menu withdraws the card and stops its clock", [](Script& s) {
             s.run(3.1f);
             // Saved before the menu opens: a second under it must add nothing to the time shown.
             const float shown = s.cards.shownTime();
             s.flags.suppressed = true;
             s.run(1.0f);
             EXPECT_EQ(s.cards.current(), -1);
             EXPECT_FLOAT_EQ(s.cards.shownTime(), shown);
         }},
        {"the sandbox menus mark their cards outside test runs", [](Script& s) {
             s.flags.weaponMenuOpen = true;
             s.run(kStep);
             EXPECT_TRUE(s.seen(6));
             EXPECT_TRUE(s.changed) << "the caller saves";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new Script. A failed ASSERT leaves only that case's lambda, and the
        // loop goes on.
        Script script;
        c.play(script);
    }
}

TEST(HintCards, TestRunsUseTheirOwnMaskAndForcedCards) {
    Script s;
    s.flags.testRun = true;
    // Well past the 3 s delay, so the delay cannot be what keeps the cards away.
    s.run(5.0f);
    EXPECT_EQ(s.cards.current(), -1) << "nothing runs until the test enables the cards";

    // -1 forces no card; true lets the normal rules run.
    s.cards.setTest(-1, true);
    s.flags.spawnMenuOpen = true;
    s.run(3.1f);
    EXPECT_EQ(s.mask, 0) << "the settings' mask is untouched in a test run";
    EXPECT_TRUE((s.cards.testMask() >> 5) & 1) << "spawn menu already open: learnt unseen";
    EXPECT_FALSE(s.changed) << "never saved in a test run";

    // A forced card is current at full fade at once, before any update().
    s.cards.setTest(4, true);
    EXPECT_EQ(s.cards.current(), 4);
    EXPECT_FLOAT_EQ(s.cards.fade(), 1.0f);
    HeadlessUi ui;
    ui.frame(kStep, [&] {
        // Drawing needs an open ImGui frame, hence the HeadlessUi.
        EXPECT_FALSE(s.cards.update(s.facts, s.mask, s.flags, kStep, true));
        EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0) << "the forced card is drawn";
    });
    s.cards.setTest(-1, true);
    EXPECT_EQ(s.cards.current(), -1);
}

TEST(HintCards, ConditionsOfTheTable) {
    HintCardFacts f;
    f.mapKind = 1;
    EXPECT_TRUE(hintCardApplies(3, f)) << "a dark map";
    f.nightVision = true;
    EXPECT_FALSE(hintCardApplies(3, f));
    f.weaponHeld = f.weaponHasLaser = true;
    EXPECT_TRUE(hintCardApplies(4, f));
    // In a seat that puts the weapon away the laser and camera-wheel cards wait.
    for (const auto seat : {&HintCardFacts::tankSlot, &HintCardFacts::flyingPlane, &HintCardFacts::atSubmarineHelm}) {
        // A copy for each seat, so that one seat's flag cannot hide a failure in the next.
        HintCardFacts seated = f;
        EXPECT_TRUE(hintCardApplies(8, seated));
        seated.*seat = true;
        EXPECT_FALSE(hintCardApplies(4, seated));
        EXPECT_FALSE(hintCardApplies(8, seated));
    }
    f.tankSlot = true;
    EXPECT_FALSE(hintCardApplies(4, f));
    // Ids outside the table, 9 and -1, must answer false, or 0 for the limit, rather than read
    // past it.
    EXPECT_FALSE(hintCardApplies(9, f));
    EXPECT_FALSE(hintCardApplies(-1, f));
    EXPECT_FALSE(hintCardDone(9, f, HintCardFlags{}));
    EXPECT_FLOAT_EQ(hintCardLimit(0), 16.0f);
    EXPECT_FLOAT_EQ(hintCardLimit(9), 0.0f);
}
