// The soak loop: a Session plays the script; after each frame a census walks every object once and
// the heap is sampled. The checks allocate nothing unless they fail, so they do not disturb the heap
// figures they watch.
#include "host/Soak.h"

#include "combat/Projectile.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "host/Session.h"
#include "kinematics/Actor.h"
#include "platform/Description.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "player/Player.h"
#include "presentation/Particle.h"
#include "solids/MovingSolid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ledge::host {
namespace {

// Every enumerator is listed, so a new state without a line here fails the build (-Wswitch).
bool known(Player::States s) {
    switch (s) {
    case Player::States::Normal:
    case Player::States::Ducking:
    case Player::States::LadderClimb:
    case Player::States::Dash:
    case Player::States::Respawn:
    case Player::States::LedgeGrab:
    case Player::States::LedgeClimb:
    case Player::States::Attack:
    case Player::States::BowAttack: return true;
    }
    // An enum object can hold a number that no enumerator names; such a value matches no case
    // above and ends up here.
    return false;
}

bool known(WallCrawlerEnemy::States s) {
    switch (s) {
    case WallCrawlerEnemy::States::Normal:
    case WallCrawlerEnemy::States::Up:
    case WallCrawlerEnemy::States::Down:
    case WallCrawlerEnemy::States::Right:
    case WallCrawlerEnemy::States::Left:
    case WallCrawlerEnemy::States::Death: return true;
    }
    return false;
}

bool known(WormEnemy::States s) {
    switch (s) {
    case WormEnemy::States::Normal:
    case WormEnemy::States::Death: return true;
    }
    return false;
}

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string show(Vec2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

std::string named(const GameObject& o) { return "object '" + o.name + "'"; }

// Particles and projectiles are the only objects the game makes while it runs.
bool isCopy(const GameObject& o) {
    // Objects inside a template count as the level's own even when they carry a Particle or
    // Projectile, so the template a copy is made from never uses up the copy limit.
    return !o.isInTemplate() && (o.getComponentInParent<Particle>() || o.getComponentInParent<Projectile>());
}

// The overloads of known() have to stay declared above this template: its unqualified call finds
// functions of this namespace only if they are visible here. `kind` is a plain C string, so a
// check that passes builds no std::string.
template <class Owner>
std::optional<std::string> checkMachine(const Owner& owner, const char* kind) {
    // An owner without a state machine passes, and so does a machine that has no current state;
    // only a state that is present can be wrong.
    if (!owner.fsm) return std::nullopt;
    const auto state = owner.fsm->state();
    if (state && !known(*state))
        return named(owner.gameObject()) + ": " + kind + " state machine in state " +
               std::to_string(static_cast<long long>(*state)) + ", which is not one of its states";
    return std::nullopt;
}

class Checker {
  public:
    // Takes the baseline that census() compares with, so it must run on the loaded level before
    // the first step. It keeps a reference to `options`, which must outlive the checker.
    Checker(Scene& scene, const SoakOptions& options) : scene_(scene), options_(options) {
        for (const GameObject* o : scene_.objects())
            if (!isCopy(*o)) ++ownObjects_;
    }

    // The order matters: census() collects the active players that checkPlayers() then looks at.
    // The first failure wins, and a frame that fails one of the first two checks takes no heap
    // sample.
    std::optional<std::string> afterFrame(std::int64_t frame, SoakReport& report) {
        if (auto v = census(report)) return v;
        if (auto v = checkPlayers(report)) return v;
        if (options_.heapUsage) return heap(frame, report);
        return std::nullopt;
    }

    // Allocations made since warm-up ended.
    std::int64_t allocationsSinceWarmup() const { return allocationsNow_ - allocationsAtWarmup_; }

  private:
    std::optional<std::string> census(SoakReport& report) {
        std::size_t own = 0, copies = 0;
        // The pointers in players_ belong to the frame before and may be stale by now; setting the
        // count to zero drops them before the walk collects new ones.
        playerCount_ = 0;
        for (GameObject* o : scene_.objects()) {
            if (o->isDestroyed()) continue;
            if (isCopy(*o)) ++copies;
            else ++own;
            if (!finite(o->position()))
                return named(*o) + " at a position that is not finite " + show(o->position().xy());
            for (const auto& c : o->components())
                if (auto v = checkComponent(*c)) return v;
        }
        // Raised before the limits are tested, so the report also holds the count that broke one.
        report.peakCopies = std::max(report.peakCopies, copies);
        // Fewer objects than at the start is fine, since play may destroy some. With 120 at the
        // start, 120 or 90 pass and 121 fails.
        if (own > ownObjects_)
            return std::to_string(own) + " objects other than particles and projectiles, the level has " +
                   std::to_string(ownObjects_);
        if (copies > options_.maxCopies)
            return std::to_string(copies) + " particles and projectiles alive, more than " +
                   std::to_string(options_.maxCopies);
        return std::nullopt;
    }

    std::optional<std::string> checkComponent(Component& c) {
        const GameObject& o = c.gameObject();
        // A component is checked under the first type it matches. Players, wall crawlers and worms
        // are reached through the Actor branch, so their speed and remainder are tested before
        // their state machine.
        if (auto* actor = dynamic_cast<Actor*>(&c)) {
            if (!finite(actor->Speed)) return named(o) + ": Speed is not finite " + show(actor->Speed);
            if (!finite(actor->movementCounter))
                return named(o) + ": movementCounter is not finite " + show(actor->movementCounter);
            if (auto* player = dynamic_cast<Player*>(actor)) {
                // Only players active in the hierarchy are kept for checkPlayers(), and no more
                // than the array holds; the state machine is checked for every player, kept or
                // not.
                if (o.activeInHierarchy() && playerCount_ < kMaxPlayers) players_[playerCount_++] = player;
                return checkMachine(*player, "player");
            }
            if (auto* crawler = dynamic_cast<WallCrawlerEnemy*>(actor)) return checkMachine(*crawler, "wall crawler");
            if (auto* worm = dynamic_cast<WormEnemy*>(actor)) return checkMachine(*worm, "worm");
        } else if (auto* solid = dynamic_cast<MovingSolid*>(&c)) {
            if (!finite(solid->Speed)) return named(o) + ": Speed is not finite " + show(solid->Speed);
            if (!finite(solid->movementCounter))
                return named(o) + ": movementCounter is not finite " + show(solid->movementCounter);
        } else if (auto* shot = dynamic_cast<Projectile*>(&c)) {
            if (!finite(shot->Speed) || !finite(shot->position()) || !finite(shot->remainder()))
                return named(o) + ": projectile speed, position or remainder is not finite";
        } else if (auto* particle = dynamic_cast<Particle*>(&c)) {
            if (!finite(particle->Speed) || !finite(particle->position()) || !finite(particle->movementCounter))
                return named(o) + ": particle speed, position or remainder is not finite";
        }
        return std::nullopt;
    }

    // Where the players are. A solid moving after the player's late step may shove it in; its crush
    // test then fires in the next frame, so inside at the end of two frames running means the test
    // missed it. The respawn glide passes through anything.
    std::optional<std::string> checkPlayers(SoakReport& report) {
        // The flag carries over exactly one frame. Inside after frame 10 sets it and passes;
        // inside again after frame 11 finds wasInside true and fails; outside after frame 11
        // leaves it false, and the count starts afresh.
        const bool wasInside = playerInside_;
        playerInside_ = false;
        for (std::size_t i = 0; i < playerCount_; ++i) {
            Player& p = *players_[i];
            // Done before the respawn test, so the reported box also covers the positions a player
            // glides through on its way back.
            extend(report, p.gameObject().position().xy());
            // A respawning player skips the bounds test as well as the solid test, and leaves
            // playerInside_ unset.
            if (p.isIn(Player::States::Respawn)) continue;
            if (auto v = outsideLevel(p)) return v;
            if (!p.CollisionSelf(p.solid_layer)) continue;
            playerInside_ = true;
            if (wasInside)
                return "the player is inside a solid at " + show(p.gameObject().position().xy()) + " in state " +
                       stateNameOf(p) + " for a second frame, and its crush test has not fired";
        }
        return std::nullopt;
    }

    void extend(SoakReport& report, Vec2 at) {
        // The first position seen becomes both corners. Without this the box would stretch from
        // the report's initial corners, and take in a point no player visited.
        if (!seenPlayer_) report.playerMin = report.playerMax = at;
        seenPlayer_ = true;
        report.playerMin = {std::min(report.playerMin.x, at.x), std::min(report.playerMin.y, at.y)};
        report.playerMax = {std::max(report.playerMax.x, at.x), std::max(report.playerMax.y, at.y)};
    }

    std::optional<std::string> outsideLevel(const Player& p) const {
        if (!options_.levelSize) return std::nullopt;
        const Vec2 at = p.gameObject().position().xy();
        const float m = options_.outsideMargin;
        // The edges themselves are allowed. For a level of 1000 by 500 and a margin of 256, x may
        // run from -256 to 1256 and y from -256 to 756.
        if (at.x >= -m && at.y >= -m && at.x <= options_.levelSize->x + m && at.y <= options_.levelSize->y + m)
            return std::nullopt;
        return "the player left the level: at " + show(at) + " in state " + stateNameOf(p) +
               ", more than " + std::to_string(static_cast<int>(m)) + " units outside its " +
               show(*options_.levelSize) + " bounds";
    }

    // Works in two phases: warm-up frames only raise the peak, and later frames are held against
    // that peak and, window by window, against the first resting level.
    std::optional<std::string> heap(std::int64_t frame, SoakReport& report) {
        const HeapUsage h = options_.heapUsage();
        report.finalBytes = h.bytes;
        if (frame < options_.warmupFrames) {
            report.warmupPeakBytes = std::max(report.warmupPeakBytes, h.bytes);
            return std::nullopt;
        }
        // Frames count from 0, so with 3600 warm-up frames the samples of frames 0 to 3599 set the
        // peak, and frame 3600 is the first one measured and gives the allocation baseline.
        if (frame == options_.warmupFrames) allocationsAtWarmup_ = h.allocations;
        allocationsNow_ = h.allocations;
        report.peakBytes = std::max(report.peakBytes, h.bytes);
        // With a warm-up peak of 10,000,000 bytes and the default slack of 1,048,576, a heap of
        // 11,048,576 bytes still passes and one byte more fails.
        if (h.bytes > report.warmupPeakBytes + options_.heapSlackBytes)
            return "the heap holds " + std::to_string(h.bytes) + " bytes, " +
                   std::to_string(h.bytes - report.warmupPeakBytes) + " more than its peak during warm-up";
        // The lowest sample of a window leaves out short bursts that are freed again, so what
        // remains is memory that stayed in use throughout.
        windowLowest_ = std::min(windowLowest_, h.bytes);
        // True on the last frame of each window: with the defaults first at frame 7199, then at
        // 10799. heapWindowFrames must not be zero, as it is the divisor.
        if ((frame - options_.warmupFrames + 1) % options_.heapWindowFrames != 0) return std::nullopt;
        const std::int64_t lowest = windowLowest_;
        windowLowest_ = std::numeric_limits<std::int64_t>::max();
        // A negative value means no window has closed yet. The first one to close only sets the
        // reference and is not judged.
        if (firstResting_ < 0) {
            firstResting_ = lowest;
            return std::nullopt;
        }
        // Each later window is compared with the first, not with the one before, so a slow leak
        // adds up. At 20,000 bytes a window, growth of 60,000 is within the default 65,536 and the
        // next window's 80,000 fails.
        if (lowest > firstResting_ + options_.restingSlackBytes)
            return "the resting heap grew from " + std::to_string(firstResting_) + " to " + std::to_string(lowest) +
                   " bytes since warm-up";
        return std::nullopt;
    }

    static constexpr std::size_t kMaxPlayers = 4;
    Scene& scene_;
    const SoakOptions& options_;
    std::size_t ownObjects_ = 0;
    Player* players_[kMaxPlayers] = {}; // active players found by the last census
    std::size_t playerCount_ = 0;
    bool playerInside_ = false;
    bool seenPlayer_ = false;
    std::int64_t windowLowest_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t firstResting_ = -1;
    std::int64_t allocationsAtWarmup_ = 0;
    std::int64_t allocationsNow_ = 0;
};

// Keeps the first distinct log lines for the report, then empties the log so a long run does not
// fill memory with it (the session has already counted what it needs).
void drainLog(Scene& scene, SoakReport& report) {
    constexpr std::size_t kKept = 32;
    for (const Log::Line& line : scene.log().lines()) {
        // Leaves only the loop: the log is still cleared below once the report is full.
        if (report.logLines.size() >= kKept) break;
        if (std::find(report.logLines.begin(), report.logLines.end(), line.text) == report.logLines.end())
            report.logLines.push_back(line.text);
    }
    scene.log().clear();
}

} // namespace

namespace {

// Appends spans to a script, never past its last frame.
class ScriptWriter {
  public:
    ScriptWriter(InputScript& script, std::int64_t frames) : script_(script), frames_(frames) {}
    bool full() const { return script_.frameCount() >= frames_; }
    // Cuts the span to the room left: at frame 990 of 1000 a span of 30 adds 10. Once the script
    // is full this does nothing, so move() can go on calling it without checking.
    void hold(const FrameInput& in, std::int64_t n) {
        n = std::min(n, frames_ - script_.frameCount());
        if (n > 0) script_.append(in, n);
    }

  private:
    InputScript& script_;
    std::int64_t frames_;
};

FrameInput facing(bool right) {
    FrameInput in;
    in.right = right;
    in.left = !right;
    return in;
}

// A span of buttons mashed at random, mostly running and jumping.
void mash(Random& rng, ScriptWriter& out) {
    // Each button gets a draw of its own, so several can be held together. The order of the draws
    // is part of what a seed means: adding, dropping or moving one changes the scripts existing
    // seeds give.
    auto percent = [&](int p) { return rng.range(0, 100) < p; };
    // A draw below 40 gives a tap of a few frames, 40 to 84 a middling span, and 85 or more a long
    // one of at least 30 frames.
    const int kind = rng.range(0, 100);
    const int length = kind < 40 ? rng.range(1, 6) : kind < 85 ? rng.range(6, 30) : rng.range(30, 90);
    FrameInput in;
    const int direction = rng.range(0, 100);
    // Draws below 50 run right, 50 to 79 left, 80 to 96 hold neither, and from 97 both are held at
    // once, which tests how opposite directions are handled.
    in.right = direction < 50 || direction >= 97;
    in.left = (direction >= 50 && direction < 80) || direction >= 97;
    const int vertical = rng.range(0, 100);
    in.up = vertical < 12;
    in.down = vertical >= 12 && vertical < 24;
    in.jump = percent(35);
    in.dash = percent(10);
    in.shoot = percent(4);
    in.roar = percent(4);
    in.leap = percent(2);
    out.hold(in, length);
}

// A move a player means: a running jump with a dash at its top, a climb up a wall by wall jumps,
// a long climb, a drop through a platform.
void move(Random& rng, ScriptWriter& out) {
    const bool right = rng.range(0, 100) < 70;
    FrameInput run = facing(right);
    switch (rng.range(0, 4)) {
    case 0: { // running jump, then a dash in one of the eight directions
        out.hold(run, rng.range(4, 20));
        FrameInput jump = run;
        jump.jump = true;
        out.hold(jump, rng.range(6, 16));
        // Starts from an empty input, so the jump button and the running direction are let go
        // while the dash is held.
        FrameInput dash;
        // When both draws are 0 there is no direction to dash in, so the lines below fall back to
        // the side the run was facing.
        const int dx = rng.range(-1, 2), dy = rng.range(-1, 2);
        dash.right = dx > 0 || (dx == 0 && dy == 0 && right);
        dash.left = dx < 0 || (dx == 0 && dy == 0 && !right);
        dash.up = dy > 0;
        dash.down = dy < 0;
        dash.dash = true;
        out.hold(dash, rng.range(8, 16));
        out.hold(run, rng.range(4, 20));
        break;
    }
    case 1: { // against a wall: jump, cling, jump again
        FrameInput jump = run;
        jump.jump = true;
        for (int i = rng.range(2, 7); i > 0; --i) {
            out.hold(jump, rng.range(4, 12));
            // Lets go of jump between the hops. The session reports a press only for a button not
            // held the frame before, so without this gap the whole climb would be a single press.
            out.hold(run, rng.range(1, 6));
        }
        break;
    }
    case 2: { // climbing up or down (ladders, ledges)
        FrameInput climb = rng.range(0, 3) == 0 ? facing(right) : FrameInput{};
        (rng.range(0, 3) == 0 ? climb.down : climb.up) = true;
        out.hold(climb, rng.range(20, 90));
        break;
    }
    default: { // duck and drop through a one-way platform, or strike while running
        FrameInput duck;
        duck.down = true;
        out.hold(duck, rng.range(4, 20));
        // Jump is added only after a span of ducking alone, so it arrives as a fresh press while
        // down is already held.
        duck.jump = true;
        out.hold(duck, rng.range(1, 4));
        FrameInput strike = run;
        (rng.range(0, 2) == 0 ? strike.roar : strike.shoot) = true;
        out.hold(strike, rng.range(1, 10));
        break;
    }
    }
}

} // namespace

// The same seed and length give the same script. The multiplier is odd and unsigned arithmetic
// wraps, so different seeds never collapse into one value. The loop ends because every mash or
// move adds at least one frame until the writer is full.
InputScript restlessPlayer(std::uint64_t seed, std::int64_t frames) {
    // A stream of its own, so the inputs do not follow the level's random numbers.
    Random rng(seed * 0x9E3779B97F4A7C15ULL + 0x736f616bULL);
    InputScript script;
    ScriptWriter out(script, frames);
    while (!out.full()) {
        if (rng.range(0, 100) < 25) move(rng, out);
        else mash(rng, out);
    }
    return script;
}

InputScript firstFrames(const InputScript& script, std::int64_t frames) {
    InputScript out;
    for (const InputSpan& span : script.spans()) {
        // Spans of 10 and 20 frames cut to 15 become 10 and 5. A script shorter than `frames` is
        // copied to its end and not padded.
        const std::int64_t left = frames - out.frameCount();
        if (left <= 0) break;
        out.append(span.held, std::min(span.frames, left));
    }
    return out;
}

SoakReport runSoak(Scene& scene, const InputScript& script, const SoakOptions& options) {
    SoakReport report;
    report.levelObjects = scene.objectCount();
    Session session(scene, script);
    Checker checker(scene, options);
    // The length comes from the options, not from the script; when the script ends first, the
    // remaining frames are played with nothing held.
    for (std::int64_t frame = 0; frame < options.frames; ++frame) {
        session.step();
        // Emptied before the heap is sampled, so lines logged in this frame do not pile up in the
        // figures.
        drainLog(scene, report);
        // Set before the checks so that a failing frame counts as played: a violation at frame 41
        // leaves 42 here, the number of script frames needed to replay it.
        report.frames = frame + 1;
        if (auto what = checker.afterFrame(frame, report)) {
            report.violation = SoakViolation{frame, std::move(*what)};
            break;
        }
        // The test for a positive interval also guards the remainder against division by zero. A
        // frame that fails has already left the loop and reports no progress.
        if (options.progress && options.progressFrames > 0 && report.frames % options.progressFrames == 0)
            options.progress(report.frames);
    }
    report.deaths = session.deaths();
    report.doors = session.doorsReached();
    report.checkpoints = session.checkpointsTaken();
    const std::int64_t measured = report.frames - options.warmupFrames;
    // A run that ends during warm-up has no measured frames; the average then stays 0 instead of
    // being divided by zero or a negative count.
    if (options.heapUsage && measured > 0)
        report.allocationsPerFrame =
            static_cast<double>(checker.allocationsSinceWarmup()) / static_cast<double>(measured);
    return report;
}

} // namespace ledge::host
