// The name table of the sound ids and the small per-id rules.
#include "audio/Sfx.h"

namespace {

// Turns a sound id into its text name and answers three yes-or-no questions about it: whether it
// plays in the menu, whether it is music, and whether it is streamed only. The name lookup uses
// the id's number as an index into this table, while the three rules compare ids directly and
// never read the table. Nothing here changes at run time, so the functions can be called in any
// order. Entries must stand in the order of the Sfx values: one inserted out of place shifts the
// name of every later id. Too many entries fail to compile, but too few leave null pointers at the
// end.
const char* const kSfxNames[kSfxCount] = {
    "pistol_shot", "shotgun_shot", "rifle_shot", "sniper_shot",
    "launcher_shot", "explosion", "flesh_hit", "bone_crack",
    "gore_splat", "blood_squirt", "body_fall", "wood_hit",
    "stone_hit", "metal_hit", "grab", "pain_scream",
    "death_groan", "zombie_growl", "grenade_pin", "grenade_bounce",
    "moan_pain", "agony_scream", "heavy_breath", "cough_blood",
    "gurgle", "reload_mag_out", "reload_mag_in", "shotgun_shell",
    "gun_cock", "empty_click", "flamethrower", "fire_crackle",
    "katana_swing", "katana_slice", "chainsaw_start", "chainsaw_idle",
    "chainsaw_cut", "blunt_swing", "bat_hit", "hammer_hit",
    "kick_hit", "door_bang", "door_creak", "glass_break",
    "hinge_break", "flashbang", "handcuffs", "ear_ringing",
    "menu_music", "ui_hover", "ui_click", "ui_start",
    "amb_wind", "amb_rain", "amb_rain_roof", "amb_night",
    "amb_day", "amb_indoor", "thunder", "step_grass",
    "step_dirt", "step_hard", "step_wood", "step_wet",
    "medal", "streak", "challenge", "collapse",
    "struct_creak", "rubble_hit", "splash", "splash_small",
    "swim", "wade", "car_engine", "car_start",
    "car_horn", "car_crash", "tire_screech", "car_door",
    "car_hit_body", "double_barrel", "minigun_fire", "minigun_spin",
    "crossbow_shot", "bolt_hit", "molotov_break", "crowd_loop",
    "crowd_roar", "arena_gong", "harpoon_fire", "rope_reel",
    "gas_leak", "step_snow", "artillery_whistle", "radio_beep",
    "hit_marker", "kill_marker", "helicopter", "birds_flee",
    "music_calm", "music_combat", "dog_bark", "dog_growl",
    "dog_bite", "dog_yelp", "zombie_scream", "acid_spit",
    "acid_sizzle", "car_alarm", "railgun_fire", "tornado",
    "earthquake", "meteor_whoosh", "tank_cannon", "flies_buzz",
    "police_siren", "shell_clink", "sawblade_fire", "sawblade_hit",
    "abom_roar", "abom_slam", "blackhole", "blackhole_end",
    "heartbeat", "freeze_spray", "ice_shatter", "bullet_whiz",
    "electric_zap", "lightning_strike", "rope_creak", "robot_step",
    "robot_servo", "robot_transform", "robot_roar", "robot_punch",
    "robot_rip", "robot_squeeze", "robot_laser", "drone_loop",
    "drone_cannon", "drone_boom", "missile_warning", "flares",
    "drone_missile", "drone_bomb", "drone_impact", "horse_neigh",
    "horse_snort", "hoof_step", "cow_moo", "cow_pain",
    "pig_grunt", "pig_squeal", "sheep_baa", "boar_squeal",
    "bear_growl", "bear_roar", "deer_cry", "sea_deep",
    "leviathan_groan", "leviathan_roar", "leviathan_breach", "boat_engine",
    "jetski_engine", "trawler_engine", "scooter_loop", "hull_crash",
    "sub_cabin", "sub_thruster", "sonar_ping", "hull_creak",
    "sub_alarm", "sub_ballast", "sub_hatch", "amb_sea",
    "plane_engine", "plane_starter", "plane_fire", "plane_cough",
    "plane_switch", "plane_pump", "plane_flaps", "plane_wind",
    "plane_water", "plane_stall", "plane_splash", "key_type",
    "text_tick", "typewriter", "stamp", "ai_chime",
    "casino_amb", "slot_jingle", "imp_dirt", "imp_concrete",
    "imp_metal", "imp_wood", "imp_glass", "ricochet",
    "helmet_tunk", "garbage_press", "rpg_fire", "rpg_reload",
    "javelin_launch", "javelin_seek", "javelin_lock", "rocket_loop",
    "goo_grab", "goo_release", "goo_press", "spray_hiss",
    "spray_shake",
};

} // namespace

// The returned pointer refers to static text, so callers may keep it and must not free it.
const char* sfxName(Sfx id) {
    const int i = static_cast<int>(id);
    // Valid indexes run from 0 to kSfxCount - 1. An id cast from a bad number, such as -1 or
    // kSfxCount itself, gets an empty string instead of a read outside the table.
    if (i < 0 || i >= kSfxCount) return "";
    // Value 0 gives "pistol_shot" and value 5 gives "explosion".
    return kSfxNames[i];
}

// This is an allow list, and menu_music is not on it: that id gets false here and true from
// sfxIsMusic.
bool sfxPlaysInMenu(Sfx id) {
    switch (id) {
    case Sfx::gun_cock:
    case Sfx::ui_hover:
    case Sfx::ui_click:
    case Sfx::ui_start:
    case Sfx::goo_grab:
    case Sfx::goo_release:
    case Sfx::goo_press:
        return true;
    // A newly added id lands here and counts as not playing in the menu until it gets a case
    // above. Because of this default, compilers' usual missing-case warning stays quiet about it.
    default:
        return false;
    }
}

// The three ids are compared by name, so a new music track must be added here as well as to the
// table.
bool sfxIsMusic(Sfx id) {
    return id == Sfx::menu_music || id == Sfx::music_calm || id == Sfx::music_combat;
}

bool sfxIsStreamedOnly(Sfx id) {
    // The agony scream is long and rare: it is streamed per play, never pooled.
    return id == Sfx::agony_scream;
}
