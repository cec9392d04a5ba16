// The soak loop: a Session plays the script; after each frame a census walks every object once and
// the heap is sampled. The checks allocate nothing unless they fail, so they do not disturb the heap
// figures they watch.
#include "host/Soak.h"

#include "combat/Projectile.h"
#include "enemies/WallCrawlerEnemy.h"
#include "enemies/WormEnemy.h"
#include "host/Session.h"
#include "kinematics/Actor.h"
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
    return !o.isInTemplate() && (o.getComponentInParent<Particle>() || o.getComponentInParent<Projectile>());
}

template <class Owner>
std::optional<std::string> checkMachine(const Owner& owner, const char* kind) {
    if (!owner.fsm) return std::nullopt;
    const auto state = owner.fsm->state();
    if (state && !known(*state))
        return named(owner.gameObject()) + ": " + kind + " state machine in state " +
               std::to_string(static_cast<long long>(*state)) + ", which is not one of its states";
    return std::nullopt;
}

class Checker {
  public:
    Checker(Scene& scene, const SoakOptions& options) : scene_(scene), options_(options) {
        for (const GameObject* o : scene_.objects())
            if (!isCopy(*o)) ++ownObjects_;
    }

    std::optional<std::string> afterFrame(std::int64_t frame, SoakReport& report) {
        if (auto v = census(report)) return v;
        if (auto v = checkPlayers()) return v;
        if (options_.heapUsage) return heap(frame, report);
        return std::nullopt;
    }

    // Allocations made since warm-up ended.
    std::int64_t allocationsSinceWarmup() const { return allocationsNow_ - allocationsAtWarmup_; }

  private:
    std::optional<std::string> census(SoakReport& report) {
        std::size_t own = 0, copies = 0;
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
        report.peakCopies = std::max(report.peakCopies, copies);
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
        if (auto* actor = dynamic_cast<Actor*>(&c)) {
            if (!finite(actor->Speed)) return named(o) + ": Speed is not finite " + show(actor->Speed);
            if (!finite(actor->movementCounter))
                return named(o) + ": movementCounter is not finite " + show(actor->movementCounter);
            if (auto* player = dynamic_cast<Player*>(actor)) {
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
    std::optional<std::string> checkPlayers() {
        const bool wasInside = playerInside_;
        playerInside_ = false;
        for (std::size_t i = 0; i < playerCount_; ++i) {
            Player& p = *players_[i];
            if (p.isIn(Player::States::Respawn)) continue;
            if (auto v = outsideLevel(p)) return v;
            if (!p.CollisionSelf(p.solid_layer)) continue;
            playerInside_ = true;
            if (wasInside)
                return "the player is inside a solid at " + show(p.gameObject().position().xy()) + " in state " +
                       Player::stateName(p.state()) + " for a second frame, and its crush test has not fired";
        }
        return std::nullopt;
    }

    std::optional<std::string> outsideLevel(const Player& p) const {
        if (!options_.levelSize) return std::nullopt;
        const Vec2 at = p.gameObject().position().xy();
        const float m = options_.outsideMargin;
        if (at.x >= -m && at.y >= -m && at.x <= options_.levelSize->x + m && at.y <= options_.levelSize->y + m)
            return std::nullopt;
        return "the player left the level: at " + show(at) + " in state " + Player::stateName(p.state()) +
               ", more than " + std::to_string(static_cast<int>(m)) + " units outside its " +
               show(*options_.levelSize) + " bounds";
    }

    std::optional<std::string> heap(std::int64_t frame, SoakReport& report) {
        const HeapUsage h = options_.heapUsage();
        report.finalBytes = h.bytes;
        if (frame < options_.warmupFrames) {
            report.warmupPeakBytes = std::max(report.warmupPeakBytes, h.bytes);
            return std::nullopt;
        }
        if (frame == options_.warmupFrames) allocationsAtWarmup_ = h.allocations;
        allocationsNow_ = h.allocations;
        report.peakBytes = std::max(report.peakBytes, h.bytes);
        if (h.bytes > report.warmupPeakBytes + options_.heapSlackBytes)
            return "the heap holds " + std::to_string(h.bytes) + " bytes, " +
                   std::to_string(h.bytes - report.warmupPeakBytes) + " more than its peak during warm-up";
        windowLowest_ = std::min(windowLowest_, h.bytes);
        if ((frame - options_.warmupFrames + 1) % options_.heapWindowFrames != 0) return std::nullopt;
        const std::int64_t lowest = windowLowest_;
        windowLowest_ = std::numeric_limits<std::int64_t>::max();
        if (firstResting_ < 0) {
            firstResting_ = lowest;
            return std::nullopt;
        }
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
        if (report.logLines.size() >= kKept) break;
        if (std::find(report.logLines.begin(), report.logLines.end(), line.text) == report.logLines.end())
            report.logLines.push_back(line.text);
    }
    scene.log().clear();
}

} // namespace

InputScript restlessPlayer(std::uint64_t seed, std::int64_t frames) {
    // A stream of its own, so the inputs do not follow the level's random numbers.
    Random rng(seed * 0x9E3779B97F4A7C15ULL + 0x736f616bULL);
    auto percent = [&](int p) { return rng.range(0, 100) < p; };
    InputScript script;
    for (std::int64_t played = 0; played < frames;) {
        const int kind = rng.range(0, 100);
        const int length = kind < 40 ? rng.range(1, 6) : kind < 85 ? rng.range(6, 30) : rng.range(30, 90);
        FrameInput in;
        const int direction = rng.range(0, 100);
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
        const std::int64_t n = std::min<std::int64_t>(length, frames - played);
        script.append(in, n);
        played += n;
    }
    return script;
}

InputScript firstFrames(const InputScript& script, std::int64_t frames) {
    InputScript out;
    for (const InputSpan& span : script.spans()) {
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
    for (std::int64_t frame = 0; frame < options.frames; ++frame) {
        session.step();
        drainLog(scene, report);
        report.frames = frame + 1;
        if (auto what = checker.afterFrame(frame, report)) {
            report.violation = SoakViolation{frame, std::move(*what)};
            break;
        }
        if (options.progress && options.progressFrames > 0 && report.frames % options.progressFrames == 0)
            options.progress(report.frames);
    }
    report.deaths = session.deaths();
    report.doors = session.doorsReached();
    report.checkpoints = session.checkpointsTaken();
    const std::int64_t measured = report.frames - options.warmupFrames;
    if (options.heapUsage && measured > 0)
        report.allocationsPerFrame =
            static_cast<double>(checker.allocationsSinceWarmup()) / static_cast<double>(measured);
    return report;
}

} // namespace ledge::host
