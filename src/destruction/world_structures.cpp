// The structure collapse task: the support analysis of damaged regions on
// worker threads, and what the main thread makes of its results.
//
// Once a frame `updateStructures` counts the queued regions down and starts a
// job for each one that is due and does not overlap a running job: the region's
// voxels are copied on the main thread, and one asynchronous task solves the
// copy (streamed maps solve at once on the main thread instead). Finished jobs
// are collected: their unsupported cells are checked against the live terrain
// (what was shot away or changed meanwhile drops out), the building creaks and
// dusts, and 0.05 s later the cells fracture into falling fragments and a new
// region is queued around them, so a building comes down step by step until
// what remains carries itself. Last, the crush step of the young fragments.
//
// The frame never waits for a task: the poll uses a zero timeout. Fixed-step
// test runs are the one exception: there a job is collected exactly
// kFixedStepJobFrames updates after it started (waiting for it then, if need
// be), so the frame a building falls is the same on every machine.
#include <chrono>
#include <cstdio>
#include <system_error>

#include "audio/Audio.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr glm::vec3 kCreakDustColour{0.62f, 0.58f, 0.52f};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The task body: reads the job's copy and the solver, writes the job's results.
void solveStructureJob(StructureJob& job, const SupportSolver& solver, bool glassIsStructural, float capacityFactor) {
    const auto started = std::chrono::steady_clock::now();
    solver(job.voxels, job.min, job.max, glassIsStructural, capacityFactor, job.unsupported, &job.maxLoad,
           &job.maxLoadCell);
    std::vector<uint8_t>().swap(job.voxels);
    job.solveMs = millisecondsSince(started);
}

bool bearsLoad(const Terrain& terrain, const glm::ivec3& c) {
    const uint8_t m = terrain.cellAt(c.x, c.y, c.z);
    return isStructuralMaterial(m) && (terrain.glassIsStructural || m != MatGlass);
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame step
// ---------------------------------------------------------------------------
void World::updateStructures(float h) {
    if (!collapseAllowed()) structures.structureQueue.clear();
    structures.crashSoundsThisFrame = 0;
    structures.updates += 1;
    startStructureJobs(h);
    collectStructureJobs();
    fracturePendingCollapses(h);
    crushUnderFragments(h);
}

// Queue pass: due regions that overlap no running job become jobs.
void World::startStructureJobs(float h) {
    std::vector<StructureRegion>& queue = structures.structureQueue;
    std::vector<std::unique_ptr<StructureJob>>& jobs = structures.structureJobs;
    for (size_t i = 0; i < queue.size();) {
        StructureRegion& region = queue[i];
        region.delay -= h;
        region.age += h;
        bool busy = false;
        for (const std::unique_ptr<StructureJob>& job : jobs)
            busy = busy || boxesOverlap(region.min, region.max, job->min, job->max);
        if (region.delay > 0.0f || busy) {
            ++i;
            continue;
        }

        auto job = std::make_unique<StructureJob>();
        job->min = region.min;
        job->max = region.max;
        job->playerCaused = region.playerCaused;
        queue.erase(queue.begin() + std::ptrdiff_t(i));
        if (!terrain.copyBox(job->min, job->max, job->voxels)) continue;

        const float capacity = terrain.loadCapacityFactor;
        const bool glass = terrain.glassIsStructural;
        const SupportSolver solver = structures.solver ? structures.solver : SupportSolver(solveSupportInCopy);
        if (terrain.streamed) {
            // Columns come and go around the player: the answer must be about now.
            solveStructureJob(*job, solver, glass, capacity);
        } else {
            job->collectAtFrame = structures.updates + kFixedStepJobFrames;
            try {
                StructureJob* target = job.get();
                job->task = std::async(std::launch::async, [target, solver, glass, capacity] {
                    solveStructureJob(*target, solver, glass, capacity);
                });
                job->hasTask = true;
            } catch (const std::system_error&) {
                // No thread to be had: solve here rather than lose the check.
                solveStructureJob(*job, solver, glass, capacity);
            }
        }
        jobs.push_back(std::move(job));
    }
}

// Poll pass: finished jobs creak, dust and leave their cells to fall.
void World::collectStructureJobs() {
    std::vector<std::unique_ptr<StructureJob>>& jobs = structures.structureJobs;
    for (size_t i = 0; i < jobs.size();) {
        StructureJob& running = *jobs[i];
        // Fixed steps: a job solved here because no thread could be had keeps
        // the same frame as one solved by a task.
        if (selfTest.fixedStep && structures.updates < running.collectAtFrame) {
            ++i;
            continue;
        }
        if (running.hasTask) {
            if (selfTest.fixedStep) {
                running.task.wait();
            } else if (running.task.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++i;
                continue;
            }
        }
        const std::unique_ptr<StructureJob> job = std::move(jobs[i]);
        jobs.erase(jobs.begin() + std::ptrdiff_t(i));
        if (job->hasTask) job->task.get();

        if (job->maxLoadCell.x >= 0) terrain.peakLoadPoint = terrain.voxelCenter(job->maxLoadCell);
        VoxelList cells;
        cells.reserve(job->unsupported.size());
        for (const glm::ivec3& c : job->unsupported)
            if (bearsLoad(terrain, c)) cells.push_back(c);
        if (cells.empty()) continue;

        const glm::vec3 peak = terrain.peakLoadPoint;
        std::printf("Estructura: %d voxels sin apoyo (carga max %.0f%% en %.1f %.1f %.1f, %.1f ms)\n", int(cells.size()),
                    double(job->maxLoad) * 100.0, peak.x, peak.y, peak.z, job->solveMs);

        glm::vec3 centroid(0.0f);
        for (const glm::ivec3& c : cells) centroid += terrain.voxelCenter(c);
        centroid /= float(cells.size());
        const CreakEffect creak = creakEffect(int(cells.size()));
        if (creak.creaks && audio) audio->play(Sfx::struct_creak, centroid, creak.volume, 0.1f, 1.0f);

        uint64_t& random = rng();
        for (int k = 0; k < creak.dust; ++k) {
            const glm::ivec3& c = cells[size_t(rngMod(random, uint32_t(cells.size())))];
            const glm::vec3 at = terrain.voxelCenter(c) - glm::vec3(0.0f, 0.15f, 0.0f);
            const float vx = rngFloat(random) * 0.4f - 0.2f;
            const float vy = rngFloat(random) * 0.7f - 1.0f;
            const float vz = rngFloat(random) * 0.4f - 0.2f;
            const float size = 0.02f + rngFloat(random) * 0.03f;
            const float life = 0.8f + rngFloat(random) * 0.7f;
            particles.spawnParticle(at, glm::vec3(vx, vy, vz), kCreakDustColour, size, false, 0.6f, false, life);
        }
        structures.pendingCollapses.push_back(PendingCollapse{std::move(cells), kCollapseDelay, job->playerCaused});
    }
}

// Collapse pass: due collapses fracture, and the building is checked again
// around them.
void World::fracturePendingCollapses(float h) {
    std::vector<PendingCollapse>& pending = structures.pendingCollapses;
    for (size_t i = 0; i < pending.size();) {
        pending[i].delay -= h;
        if (pending[i].delay > 0.0f) {
            ++i;
            continue;
        }
        const PendingCollapse collapse = std::move(pending[i]);
        pending.erase(pending.begin() + std::ptrdiff_t(i));

        int masonry = 0;
        for (const glm::ivec3& c : collapse.cells) {
            if (!terrain.isCellValid(c.x, c.y, c.z)) continue;
            const uint8_t m = terrain.cellAt(c.x, c.y, c.z);
            if (m == MatBrick || m == MatPlaster) ++masonry;
        }
        // Brick and plaster break into smaller pieces than concrete and metal.
        const int perFragment = 2 * masonry > int(collapse.cells.size()) ? 45 : 90;
        fractureCells(collapse.cells, perFragment, std::nullopt, 0.0f, collapse.playerCaused, kFragmentCap);

        const int savedSource = weapons.damageSource;
        weapons.damageSource = collapse.playerCaused ? kDebrisDamageSource : -1;
        if (collapseAllowed()) queueStructureRegion(collapse.cells, weapons.damageSource >= 0);
        weapons.damageSource = savedSource;
    }
}

// ---------------------------------------------------------------------------
// Map build and queries
// ---------------------------------------------------------------------------
// Clearing the jobs waits for any task still running (the future's destructor).
void World::dropStructureWork() {
    structures.structureQueue.clear();
    structures.structureJobs.clear();
    structures.pendingCollapses.clear();
    structures.structureCache = StructureCache{};
    structures.crushes = CrushTally{};
}

int World::pendingStructureWork() const {
    return int(structures.structureQueue.size() + structures.structureJobs.size() +
               structures.pendingCollapses.size());
}

glm::vec3 World::lastCollapsePoint() const { return terrain.peakLoadPoint; }

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
CreakEffect creakEffect(int cells) {
    CreakEffect effect;
    effect.creaks = cells > 30;
    effect.volume = std::min(float(cells) / 800.0f + 0.5f, 1.0f);
    effect.dust = std::min(cells / 4 + 3, 40);
    return effect;
}
