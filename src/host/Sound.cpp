/*
 * Maps between Sound values and the effects' text names through one table; soundNamed() searches
 * it and gives nullopt for an unknown name.
 */
#include "host/Sound.h"

namespace ledge::host {
namespace {

// Must stay in the order of Sound's enumerators, whose values are the indexes.
constexpr std::array<std::string_view, kSoundCount> kNames{
    "jump",       "walljump", "land",   "dash",   "swing", "arrow", "hit",  "hurt",
    "die",        "respawn",  "checkpoint", "potion", "refill", "spring", "door", "enemydeath"};

} // namespace

std::string_view soundName(Sound sound) { return kNames[static_cast<std::size_t>(sound)]; }

std::optional<Sound> soundNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Sound>(i);
    return std::nullopt;
}

} // namespace ledge::host
