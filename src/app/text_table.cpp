// The text table: every fixed text of the game in Spanish with its English and Russian
// translation, one TS_TEXT(spanish, english, russian) row a line in the two .inc files.
// Rows are in a fixed order; a Spanish text appears once. Looked up by localization.cpp.
#include "app/localization.h"

namespace {

#define TS_TEXT(es, en, ru) TextRow{es, en, ru},
const TextRow kTextTable[] = {
#include "app/text_table_rows_1.inc"
#include "app/text_table_rows_2.inc"
};
#undef TS_TEXT

}  // namespace

std::span<const TextRow> textTable() { return kTextTable; }
