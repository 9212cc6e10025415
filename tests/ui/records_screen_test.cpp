// The records screen's value texts, read from the statistics store.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/stats_store.h"
#include "ui/menus/RecordsScreen.h"

// Feeds named statistics into a fresh StatsStore and checks the text RecordsScreen::valueText
// builds for an entry index, covering plain counts, sums, pairs, times, ratios and litres. The
// last checks pass no store, then an index one past the end.
TEST(RecordsScreen, ValueTexts) {
    struct Case {
        int entry;
        std::vector<std::pair<const char*, double>> stats;
        const char* shown;
    };
    // Times drop the fraction instead of rounding: 95.7 seconds is 1:35, and 3599 seconds stays at
    // 0h 59m. 40 hits in 120 shots is 33.3, shown as 33%, while zero shots gives a dash rather
    // than a division by zero.
    const Case cases[] = {
        {0, {}, "0"},
        {0, {{"bajas", 1234}}, "1234"},
        {2, {{"bajas_soldado", 3}, {"bajas_criminal", 4}}, "7"},
        {15, {}, "-"},
        {15, {{"redada_tiempo_min", 95.7}}, "1:35"},
        {15, {{"redada_tiempo_min", -4}}, "-"},
        {16, {{"arrestos", 5}, {"rehenes", 2}}, "5 / 2"},
        {17, {}, "-"},
        {17, {{"aciertos", 40}, {"disparos", 120}}, "33%"},
        {17, {{"aciertos", 4}, {"disparos", 0}}, "-"},
        {18, {}, "0h 00m"},
        {18, {{"tiempo_jugado", 7260}}, "2h 01m"},
        {18, {{"tiempo_jugado", 3599}}, "0h 59m"},
        {19, {{"sangre_litros", 12.34}}, "12.3 L"},
        {20, {{"lobos", 2}, {"perros", 9}}, "11"},
        {28, {{"hospital_oleada_max", 6}}, "6"},
        {0, {{"bajas", std::nan("")}}, "0"},
    };
    for (const Case& c : cases) {
        // A new store for each case keeps one row's statistics from leaking into the next.
        StatsStore store;
        for (const auto& [name, value] : c.stats) store.set(name, value);
        EXPECT_EQ(RecordsScreen::valueText(c.entry, &store), c.shown) << RecordsScreen::label(c.entry);
    }
    // No store at all: every value reads as zero.
    EXPECT_EQ(RecordsScreen::valueText(0, nullptr), "0");
    EXPECT_EQ(RecordsScreen::valueText(15, nullptr), "-");
    EXPECT_EQ(RecordsScreen::valueText(17, nullptr), "-");
    EXPECT_EQ(RecordsScreen::valueText(18, nullptr), "0h 00m");
    // kEntryCount is the first index out of range: the text is empty and the label null.
    EXPECT_EQ(RecordsScreen::valueText(RecordsScreen::kEntryCount, nullptr), "");
    EXPECT_EQ(RecordsScreen::label(RecordsScreen::kEntryCount), nullptr);
}
