// Scenario tests of the spawn panel and its thumbnail photographs.
#pragma once

struct ScenarioContext;

// Photographs every subject of the spawn panel and every map card, one map
// restart each ("THUMBS_ONLY" keeps some of them); prints "thumbs: N fotos".
bool spawnThumbsTest(ScenarioContext& ctx);
// The spawn panel opened over play, one picture per category.
bool spawnMenuTest(ScenarioContext& ctx);
// Four rows of five people under each outfit mode of the spawn panel, then the
// panel itself.
bool spawnDressTest(ScenarioContext& ctx);
