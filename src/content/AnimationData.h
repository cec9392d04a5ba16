#pragma once
// Animation clips per animator, with built-in clips for every state the game plays, so a map needs
// no animation file. A map may name a JSON file (map property "animations", a file beside the map)
// whose clips replace the built-in ones of the same animator and state; clips it does not name stay.
//
// The file (all keys but "animators" optional):
//   {
//     "animators": {
//       "player": {                          animator name: the sprite sheet of a prefab kind
//         "image": "player",                 sprite sheet the clips show (default: the animator name)
//         "clips": {
//           "Attack": {
//             "frames": [17, 18, 19],        picture indices inside the sheet
//             "duration": 0.1,               seconds per frame; or "durations": [0.1, 0.1, 0.2, 0.1]
//             "loop": false,                 default true
//             "events": [                    operations called on the animator's object
//               {"time": 0.1, "call": "setHitBox", "arg": "AttackHitBox"},
//               {"time": "end", "call": "PlayerBackToNormalState"}
//             ]
//           }
//         }
//       }
//     }
//   }
// An event's "time" is seconds from the clip's start or "end" (the clip's length); "arg" is a
// number or, for operations with an enum argument, a value name. Every operation must be one the
// field registry knows, and the player's "Attack" and "Shoot" clips must end with
// PlayerBackToNormalState (otherwise the attack never ends).
//
// Animator names are the sprite sheets of src/content/SpriteManifest.h (player, crawler, worm,
// falling_platform, spring, refill, potion, checkpoint, door, dust); the built-in clips are the
// manifest's, plus the attack events: "Attack" switches the hit box on at its second picture and
// off at its third, "Shoot" fires at its third, and both end with PlayerBackToNormalState.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animator.h"

namespace ledge::content {

struct AnimationLibrary {
    std::map<std::string, std::shared_ptr<AnimationSet>, std::less<>> sets; // by animator name

    // The clips of `animator`, or an empty set when it has none.
    std::shared_ptr<const AnimationSet> find(std::string_view animator) const;
};

// The built-in clips of every animator.
AnimationLibrary builtinAnimations();

// Lays the clips of a JSON animation file over `library`. Throws LoadError naming `fileName` and
// the place ("animator 'player' > clip 'Attack' > event 2").
void loadAnimations(AnimationLibrary& library, std::string_view json, const std::string& fileName);

// Problems that make a library play wrongly (an attack clip that never ends the attack), one line each.
std::vector<std::string> checkAnimations(const AnimationLibrary& library);

} // namespace ledge::content
