// The police on the city maps (urban block and city, kinds 10 and 19).
//
// The player's shots, hits and kills are crimes. An officer who sees one raises
// the wanted level at once; a civilian who sees it calls the police 6..11 s
// later; gunfire and blasts make the neighbours call. The stars decide how many
// officers and police cars come and when the special units join; out of the
// police's sight a star drops every 15 s. Runs once per frame from the frame
// update (`updatePolice`); the combat code reports through `reportCrime`
// and `addGunfireNoise`. Off the city maps and in the menu's scene it is off.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/localization.h"
#include "audio/Audio.h"
#include "voxel/PersonLook.h"
#include "voxel/Random.h"
#include "world/World.h"
#include "world/WorldRules.h"

namespace {

// Keeps the wanted level on the city maps and turns it into opposition. A reported crime becomes a
// numbered record: an officer who sees it raises the level by its severity at once, while a
// civilian remembers the number until his call timer runs out in updatePolice. Whichever comes
// first marks the record reported, so one record raises the level once. updatePolice then reads
// the whole stars and fills quotas of officers, cars and special units, paced by timers in the
// World's police state.
constexpr glm::vec3 kWantedColour(1.0f, 0.85f, 0.3f);
constexpr glm::vec3 kCallColour(1.0f, 0.6f, 0.3f);
constexpr glm::vec3 kLostColour(0.7f, 0.9f, 1.0f);
constexpr float kJoinWindow = 4.0f;
constexpr float kScanSpacing = 0.3f;
constexpr float kUnseenPerStar = 15.0f;

// Officers and police cars the dispatch keeps in play per star.
constexpr int kOfficersPerStar[6] = {0, 1, 2, 4, 6, 9};
// Indexed by stars from 0 to 5, so both tables need six entries to match the clamp in the dispatch
// functions.
constexpr int kCarsPerStar[6] = {0, 0, 1, 1, 2, 2};

// "BUSCADO " and one star per level.
std::string wantedText(int stars) { return std::string(tr("BUSCADO ")) + std::string(size_t(std::max(0, stars)), '*'); }

// The first unreported record with the id, or null.
CrimeRecord* unreportedCrime(std::vector<CrimeRecord>& crimes, int id) {
    // The pointer leads into the vector and holds until a record is added or dropped. Null also
    // covers a record that has been pushed out by newer ones.
    for (CrimeRecord& crime : crimes) {
        if (crime.id == id && !crime.reported) return &crime;
    }
    return nullptr;
}

}  // namespace

int dispatchOfficersFor(int stars) { return kOfficersPerStar[std::clamp(stars, 0, 5)]; }
int dispatchCarsFor(int stars) { return kCarsPerStar[std::clamp(stars, 0, 5)]; }

bool World::policeMapActive() const {
    return (scenario.mapKind == 10 || scenario.mapKind == 19) && !scenario.menuScene;
}

// The small addition keeps rounding from hiding a star: a level summed up to 0.9999 still reads as
// 1.
int World::wantedStars() const { return int(std::floor(police.wantedLevel + 0.001f)); }

void World::addGunfireNoise(float amount) {
    if (policeMapActive()) police.gunfireNoise += amount;
}

// Fractions add up silently: 1.8 plus 0.4 gives 2.2, which shows the second star. Every raise
// restarts the unseen time, even at the cap of 5, and at five stars it also calls a gunship if
// none is active.
void World::raiseWanted(float amount) {
    if (!policeMapActive()) return;
    const int before = wantedStars();
    police.wantedLevel = std::clamp(police.wantedLevel + amount, 0.0f, 5.0f);
    police.unseenTime = 0.0f;
    const int stars = wantedStars();
    if (feedback.recordStats) feedback.stats.keepMax("busqueda_max", double(stars));
    // A banner: shown only while the HUD's popups (the announcer option) are on.
    if (stars > before && options.announcerOn) showMessage(wantedText(stars), kWantedColour, 0.9f);
    if (stars >= 5 && !gunshipActive()) spawnGunship();
}

// A continuing crime, such as steady fire, joins its linked record while reports come less than 4
// s apart. The record keeps the highest severity, not the sum, and once reported it raises nothing
// more until a longer pause starts a new one. Witness scans for continuing crimes are spaced 0.3 s
// apart, since each may cast many sight lines.
void World::reportCrime(const glm::vec3& point, float severity, bool continuing) {
    if (!policeMapActive()) return;
    PoliceState& s = police;
    const float now = time.clock;
    int crimeId = 0;
    if (continuing && s.linkedCrime != 0 && now - s.linkedCrimeTime < kJoinWindow) {
        for (CrimeRecord& crime : s.crimes) {
            if (crime.id == s.linkedCrime && !crime.reported) crime.severity = std::max(crime.severity, severity);
        }
        s.linkedCrimeTime = now;
        if (now - s.witnessScanTime < kScanSpacing) return;
        s.witnessScanTime = now;
        crimeId = s.linkedCrime;
    } else {
        crimeId = ++s.crimeCounter;
        s.crimes.push_back(CrimeRecord{crimeId, severity, false});
        // The oldest record goes first. A witness still holding its number then finds nothing, and
        // his call has no effect.
        if (s.crimes.size() > kMaxCrimes) s.crimes.erase(s.crimes.begin());
        if (continuing) {
            s.linkedCrime = crimeId;
            s.linkedCrimeTime = now;
            if (now - s.witnessScanTime < kScanSpacing) return;
            s.witnessScanTime = now;
        }
    }

    // Who saw it.
    bool officerSaw = false;
    bool newWitness = false;
    const glm::vec3 seen = point + glm::vec3(0.0f, 1.0f, 0.0f);
    for (const PersonPtr& ptr : people.list) {
        Person& p = *ptr;
        if (p.dead || p.isZombie || p.isSquad || !p.hasAnyPart() || !p.isStanding()) continue;
        const float distance = glm::length(p.position - point);
        if (distance > 26.0f) continue;
        // Within 8 m a crime is noticed even through a wall. From there to 26 m it takes a clear
        // line from 1.6 m above the feet to 1 m above the scene.
        if (distance > 8.0f && !p.hasLineOfSight(*this, p.position + glm::vec3(0.0f, 1.6f, 0.0f), seen)) continue;
        if (p.isPolice) officerSaw = true;
        if (p.role == 0 && !p.isPolice) {
            // A call already counting down is not restarted by further crimes, or steady fire
            // would put it off for ever. The witness does switch to the newest crime, and that is
            // the one he reports.
            if (p.callPoliceTime <= 0.0f) {
                p.callPoliceTime = 6.0f + 5.0f * rngFloat(rng());
                newWitness = true;
            }
            p.witnessedCrime = crimeId;
        }
    }
    if (officerSaw) {
        if (CrimeRecord* crime = unreportedCrime(s.crimes, crimeId)) {
            crime->reported = true;
            raiseWanted(crime->severity);
        }
    }
    if (newWitness && now - s.witnessMessageTime > 3.0f) {
        s.witnessMessageTime = now;
        // Counts everyone with a call pending, not just the witnesses of this crime.
        int calling = 0;
        for (const PersonPtr& p : people.list) {
            if (!p->dead && p->callPoliceTime > 0.0f) ++calling;
        }
        std::string text = tr("TE VIERON: %d TESTIGOS");
        const size_t at = text.find("%d");
        if (at != std::string::npos) text.replace(at, 2, std::to_string(calling));
        showMessage(text, kWantedColour, 0.7f);
    }
}

// Appends to people.list, so it must not be called from inside a loop over that list. The list
// owns the person; the returned pointer is for setting further flags, as the marksman branch does.
Person* World::spawnPoliceOfficer(const glm::vec3& point, int loadout) {
    glm::vec3 p = point;
    p.y = terrain.groundBelow(point + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.02f;
    PersonLook look = soldierLook();
    look.hair = glm::vec3(0.12f, 0.16f, 0.32f);
    look.shirt = glm::vec3(0.08f, 0.1f, 0.18f);
    look.trousers = glm::vec3(0.08f, 0.1f, 0.2f);
    look.weapon = std::clamp(loadout, 0, 2);  // pistol, shotgun, rifle
    // Every ragdoll takes the next serial: its own group in the collision filter.
    const int serial = people.personSerial++;
    auto person = std::make_unique<Person>();
    person->build(*this, p, rngFloat(rng()) * 6.28f, look, serial);
    person->isPolice = true;
    person->huntsPlayer = true;
    person->alertTo(playerPosition());
    people.list.push_back(std::move(person));
    return people.list.back().get();
}

namespace {

// A dispatch spot 26..42 m from the player along a street (the last try after 12).
glm::vec3 dispatchSpot(World& world, int mapKind, const glm::vec3& player, float& heading) {
    uint64_t& state = rng();
    glm::vec3 spot = player;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const bool alongZ = rngFloat(state) < 0.5f;
        heading = alongZ ? 0.0f : 1.5708f;
        const float playerCross = alongZ ? player.x : player.z;
        const float playerAlong = alongZ ? player.z : player.x;
        float cross = 0.0f;
        float along = 0.0f;
        if (mapKind == 19) {
            const int offset = int(rngMod(state, 3)) - 1;
            // Streets lie every 26 m here. For a player at 30 the nearest is number 1, so the
            // offset picks 0, 26 or 52, and up to 2.5 m of sideways scatter is added.
            cross = (std::round(playerCross / 26.0f) + float(offset)) * 26.0f + (5.0f * rngFloat(state) - 2.5f);
            along = playerAlong + (80.0f * rngFloat(state) - 40.0f);
        } else {
            static constexpr float kStreets[4] = {-39.0f, -13.0f, 13.0f, 39.0f};
            cross = kStreets[rngMod(state, 4)] + (5.0f * rngFloat(state) - 2.5f);
            along = 72.0f * rngFloat(state) - 36.0f;
        }
        spot = alongZ ? glm::vec3(cross, 2.0f, along) : glm::vec3(along, 2.0f, cross);
        const float flat = glm::length(glm::vec2(spot.x - player.x, spot.z - player.z));
        if (flat >= 26.0f && flat <= 42.0f) break;
    }
    spot.y = world.terrain.groundBelow(spot);
    return spot;
}

}  // namespace

// The order carries meaning: deaths, calls and noise may raise the level first, then the stars are
// read once for the rest of the frame. A star lost further down therefore changes the dispatch
// from the next frame on.
void World::updatePolice(float dt) {
    if (!policeMapActive()) return;
    PoliceState& s = police;
    const float now = time.clock;
    const glm::vec3 player = playerPosition();

    // Deaths the player caused.
    for (const PersonPtr& ptr : people.list) {
        Person& p = *ptr;
        // A death counts if the player hit the person within the last 8 s, which covers bleeding
        // out after a shot. The flag keeps a corpse from being reported each frame.
        if (!p.dead || p.crimeDeathNoted || now - p.playerHitTime > 8.0f) continue;
        p.crimeDeathNoted = true;
        if (p.isPolice || (p.role == 0 && !p.isZombie)) reportCrime(p.position, 1.0f, false);
    }

    // Witnesses' calls.
    for (const PersonPtr& ptr : people.list) {
        Person& p = *ptr;
        if (p.callPoliceTime <= 0.0f) continue;
        if (p.dead) {
            p.callPoliceTime = 0.0f;
            continue;
        }
        // A caller who is knocked down keeps his remaining time and goes on once he stands; death
        // cancels the call.
        if (!p.isStanding()) continue;
        p.callPoliceTime -= dt;
        if (p.callPoliceTime > 0.0f) continue;
        p.callPoliceTime = 0.0f;
        if (CrimeRecord* crime = unreportedCrime(s.crimes, p.witnessedCrime)) {
            crime->reported = true;
            raiseWanted(crime->severity);
            showMessage("UN TESTIGO LLAMO A LA POLICIA", kCallColour, 0.8f);
        }
    }

    // The neighbours.
    s.gunfireNoise = std::max(0.0f, s.gunfireNoise - 0.07f * dt);
    // Noise fades by 0.07 a second, so 0.7 is gone in 10 s. After a call it restarts at 0.25, and
    // another 0.75 brings the next one.
    if (s.gunfireNoise >= 1.0f) {
        s.gunfireNoise = 0.25f;
        raiseWanted(1.0f);
        showMessage("LOS VECINOS LLAMARON POR EL RUIDO", kCallColour, 0.8f);
    }

    const int stars = wantedStars();

    // Does any officer see the player?
    s.policeSightTimer -= dt;
    // Sight lines are cast twice a second and the answer is kept in between, so losing the police
    // can lag by half a second.
    if (s.policeSightTimer <= 0.0f) {
        s.policeSightTimer = 0.5f;
        s.policeSeesPlayer = false;
        const glm::vec3 eye = eyePosition();
        for (const PersonPtr& ptr : people.list) {
            const Person& p = *ptr;
            if (!p.isPolice || p.dead || !p.hasAnyPart() || glm::length(p.position - player) > 30.0f) continue;
            if (p.hasLineOfSight(*this, p.position + glm::vec3(0.0f, 1.6f, 0.0f), eye)) {
                s.policeSeesPlayer = true;
                break;
            }
        }
        if (gunshipActive() && gunshipSpotsPlayer()) s.policeSeesPlayer = true;
    }

    // Losing them.
    if (stars >= 1 && !s.policeSeesPlayer) {
        s.unseenTime += dt;
        if (s.unseenTime > kUnseenPerStar) {
            s.unseenTime = 0.0f;
            // Sets a whole number and so drops any fraction: 2.6 becomes 1, not 1.6.
            s.wantedLevel = float(stars - 1);
            showMessage(stars - 1 == 0 ? std::string("PERDIERON TU RASTRO") : wantedText(stars - 1), kLostColour, 0.8f);
        }
    } else {
        s.unseenTime = 0.0f;
    }

    // Dispatch.
    int officers = 0;
    int marksmen = 0;
    int shielders = 0;
    int juggernauts = 0;
    for (const PersonPtr& p : people.list) {
        if (p->dead) continue;
        if (p->isPolice) ++officers;
        if (p->isPolice && p->isGuard) ++marksmen;
        if (p->shieldBody != nullptr) ++shielders;
        if (p->isJuggernaut) ++juggernauts;
    }
    int cars = 0;
    for (const auto& v : vehicles) {
        if (v->police && !v->destroyed) ++cars;
    }
    s.policeSpawnTimer -= dt;
    // The timer is redrawn when a dispatch is tried, not while the quotas are full. It may run far
    // below zero, and then a fallen officer is replaced at once.
    if (stars > 0 && s.policeSpawnTimer <= 0.0f &&
        (officers < dispatchOfficersFor(stars) || cars < dispatchCarsFor(stars))) {
        uint64_t& state = rng();
        s.policeSpawnTimer = 5.0f + 3.0f * rngFloat(state);
        float heading = 0.0f;
        const glm::vec3 spot = dispatchSpot(*this, scenario.mapKind, player, heading);
        // Cars come first and bring two officers each, even if the officers' quota is already met.
        // If no jeep can be placed, nobody comes until the timer runs out again.
        if (cars < dispatchCarsFor(stars)) {
            if (Vehicle* car = spawnJeep(spot, heading, 3)) {
                car->police = true;
                const glm::vec3 side(1.8f * std::cos(heading), 0.0f, -1.8f * std::sin(heading));
                spawnPoliceOfficer(spot + side, 0);
                spawnPoliceOfficer(spot - side, stars < 3 ? 1 : 2);
                s.officersSpawned += 2;
            }
        } else {
            const int loadout = stars < 3 ? 0 : (rngFloat(state) < 0.6f ? 2 : 1);
            spawnPoliceOfficer(spot, loadout);
            s.officersSpawned += 1;
        }
    }

    // Special units.
    s.specialUnitTimer -= dt;
    if (stars >= 3 && s.specialUnitTimer <= 0.0f) {
        uint64_t& state = rng();
        s.specialUnitTimer = 6.0f + 4.0f * rngFloat(state);
        const int marksmenWanted = stars >= 4 ? 3 : 2;
        const std::vector<RoofSpot>& roofs = terrain.roofSpots;
        // The branches are a priority list with one attempt per timer: marksmen on roofs, then up
        // to two shield bearers, then one juggernaut. While marksmen are short and roofs exist,
        // the later units wait, even if ten tries find no roof of two floors 18 to 40 m away.
        if (marksmen < marksmenWanted && !roofs.empty()) {
            for (int attempt = 0; attempt < 10; ++attempt) {
                const RoofSpot& roof = roofs[rngMod(state, uint32_t(roofs.size()))];
                const float flat = glm::length(glm::vec2(roof.point.x - player.x, roof.point.z - player.z));
                if (flat < 18.0f || flat > 40.0f || roof.floors < 2.0f) continue;
                const glm::vec3 at(roof.point.x + 4.0f * rngFloat(state) - 2.0f, roof.point.y + 0.5f,
                                   roof.point.z + 4.0f * rngFloat(state) - 2.0f);
                if (Person* marksman = spawnPoliceOfficer(at, 2)) {
                    marksman->isGuard = true;  // holds its post
                    marksman->huntsPlayer = false;
                    s.officersSpawned += 1;
                }
                break;
            }
        } else if (stars >= 4 && shielders <= 1) {
            const float x = (rngFloat(state) < 0.5f ? -13.0f : 13.0f) + 4.0f * rngFloat(state) - 2.0f;
            const float z = player.z + 50.0f * rngFloat(state) - 25.0f;
            glm::vec3 at(x, 0.0f, z);
            at.y = terrain.groundBelow(glm::vec3(x, 2.0f, z));
            if (Person* shielder = spawnShielder(at)) {
                // Marked as police, the bearer also fills a place in the officers' quota.
                shielder->isPolice = true;
                shielder->huntsPlayer = true;
                shielder->alertTo(player);
            }
        } else if (stars >= 5 && juggernauts == 0) {
            const float side = rngFloat(state) < 0.5f ? -30.0f : 30.0f;
            if (Person* juggernaut = spawnJuggernaut(player + glm::vec3(side, 0.0f, 20.0f * rngFloat(state) - 10.0f))) {
                juggernaut->isPolice = true;
                juggernaut->huntsPlayer = true;
            }
        }
    }

    // Light bars and the siren.
    const float phase = std::fmod(now, 0.5f);
    float nearest = 1e9f;
    for (const auto& v : vehicles) {
        if (!v->police || v->destroyed) continue;
        const glm::mat4 m = physics.bodyTransform(v->bodyId);
        const glm::vec3 origin(m[3]);
        const glm::vec3 sideAxis(m[0]);
        const glm::vec3 up(m[1]);
        const glm::vec3 forward(m[2]);
        const glm::vec3 base = origin + 0.75f * up - 0.1f * forward;
        // The lamps swap every quarter second: one side shines red while the other is dim, then
        // the other shines blue.
        const bool first = phase < 0.25f;
        effects.frameLights.push_back(PointLight{base + 0.35f * sideAxis,
                                                  first ? glm::vec3(3.0f, 0.1f, 0.1f) : glm::vec3(0.1f), 7.0f});
        effects.frameLights.push_back(PointLight{base - 0.35f * sideAxis,
                                                  first ? glm::vec3(0.1f) : glm::vec3(0.1f, 0.3f, 3.0f), 7.0f});
        nearest = std::min(nearest, glm::length(origin - player));
    }
    if (audio) {
        // The volume follows the nearest working police car: 0.35 at 35 m, silent from 70 m.
        // Without a car, nearest stays huge and the loop is switched off.
        const bool on = nearest < 70.0f && stars > 0;
        audio->setLoop(Sfx::police_siren, on, on ? 0.7f * std::clamp(1.0f - nearest / 70.0f, 0.0f, 1.0f) : 0.0f, 1.0f);
    }
}
