// Scenario test of costumes on the player's own body.
#pragma once

struct ScenarioContext;

// The player in third person dressed in eight costumes, each photographed
// from the front and the back, then an outfit slot saved and
// loaded back through the settings record.
bool outfitTest(ScenarioContext& ctx);
