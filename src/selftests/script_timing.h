// Timeline idioms shared by every scenario script, inline or registered.
//
// A script keeps a ScriptClock in a function-local static and asks it for its
// clock each frame; one-shot events use `Crossed` (the frame in which the clock
// reaches T), staged captures a StageTimeline, periodic prints a PeriodicTimer.
// None of these is ever reset: script state lives for the whole run.
#pragma once

#include <cstddef>
#include <span>

// The script's clock: seconds since the first frame it ran on (exactly 0 then).
struct ScriptClock {
    double startTime = 0.0;
    bool started = false;

    double elapsed(double now) {
        if (!started) {
            startTime = now;
            started = true;
        }
        return now - startTime;
    }
};

// True in the one frame in which the clock reaches T: elapsed - dt < T <= elapsed.
// Fires on the script's first frame for T = 0 and never for a T the run does not reach.
inline bool crossedAt(double T, double elapsed, float dt) {
    return T <= elapsed && T > elapsed - static_cast<double>(dt);
}

// True in the one frame in which the clock passes T: elapsed > T >= elapsed - dt.
// Unlike crossing, it cannot fire on the first frame for T = 0.
inline bool passedAt(double T, double elapsed, float dt) {
    return elapsed > T && elapsed - static_cast<double>(dt) <= T;
}

// The crossing test bound to this frame's clock reading and step, built each frame:
//   const Crossed crossed(elapsed, ctx.dt);  if (crossed(2.0)) ...
// It keeps copies of both, so it may travel in a frame record (scriptFrame).
class Crossed {
public:
    Crossed(double elapsed, float dt) : elapsed_(elapsed), dt_(dt) {}
    bool operator()(double T) const { return crossedAt(T, elapsed_, dt_); }

private:
    double elapsed_;
    float dt_;
};

// Captures at given times, at most one stage per frame: stages that fall into one
// long frame follow in the next frames.
struct StageTimeline {
    int next = 0;

    // The stage to capture this frame, or -1.
    int take(double elapsed, std::span<const double> times) {
        if (next < 0 || next >= static_cast<int>(times.size())) return -1;
        if (elapsed < times[static_cast<std::size_t>(next)]) return -1;
        return next++;
    }
};

// Periodic prints: one line per frame at most; after a long frame the following
// frames catch up.
struct PeriodicTimer {
    double nextTime = 0.0;

    bool due(double elapsed, double period) {
        if (elapsed < nextTime) return false;
        nextTime += period;
        return true;
    }
};

// Rapid fire: at most one shot a frame while the clock has passed the next time,
// which then grows by the period once.
struct RapidFire {
    double next;
    bool due(double elapsed, double period) {
        if (elapsed < next) return false;
        next += period;
        return true;
    }
};

// Paced use: at most one use a frame once the clock reaches the next time, which
// then becomes this frame's clock plus the gap. Unlike rapid fire it keeps no
// grid: a slow frame delays every later use.
struct PacedUse {
    double next;
    bool due(double elapsed, double gap) {
        if (elapsed < next) return false;
        next = elapsed + gap;
        return true;
    }
};
