// Scenario test of the character editor's outfits on the player's own body.
#pragma once

struct ScenarioContext;

// The player in third person dressed in the eight ready-made outfits, each
// photographed from the front and the back, then an outfit slot saved and
// loaded back through the settings record.
bool outfitTest(ScenarioContext& ctx);
