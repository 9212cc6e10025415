// STUB (replaced by the HUD work): the HUD-owned objects the shell constructs.
#pragma once

class HealthPanelState {};
class PhotoMode {};
