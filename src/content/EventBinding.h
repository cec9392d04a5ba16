#pragma once
// Scene event lists from level data. One string property holds a whole list:
//
//   OnDeathEvent = "self:WormEnemy.Die; self/Sprite:SpriteFlasher.FlashMe; self:GameObject.DestroyAfter(1.5)"
//
//   list      := entry { ';' entry }        blank entries are skipped; "" is the empty list
//   entry     := [ target ':' ] [ Component '.' ] Operation [ '(' argument ')' ]
//   target    := base { "/" child }         a child by name below the base ("self/Sprite")
//   base      := "self"                     the object the property is on (also when no target is given)
//              | "#" id                     the map object with this Tiled id ("#12")
//              | name                       the map object with this name (names must be unique)
//   Component := a class of the field registry ("ScreenFader"), or "GameObject" for the object itself
//   Operation := an operation of that class ("FadeIn", "Start Falling"); spaces inside are kept
//   argument  := a whole number, a decimal number or, for enum arguments, a value name ("AttackHitBox")
//
// A list calls the target's own components, so the target must carry the named component; without
// a component name some component of the target must have the operation. The object operations
// are Destroy, DestroyAfter(seconds) and SetActive(0 or 1).
#include <optional>
#include <string>
#include <string_view>

#include "content/FieldRegistry.h"
#include "platform/Component.h"
#include "platform/Description.h"
#include "platform/EventList.h"

namespace ledge::content {

// Parses and binds a list against the level being built; nullopt with a message on a bad entry.
std::optional<EventList> parseEventList(std::string_view text, const ValueContext& context, std::string& error);

// The object operations of event lists ("GameObject.Destroy" and the rest), added to a target that
// an event list names them on.
class ObjectCommands : public Component {
public:
    LEDGE_COMPONENT(ObjectCommands)
    void describe(Describer& d) override {
        d.about("the scene object itself");
        d.operation("Destroy", *this, &ObjectCommands::Destroy, "destroys the object at the end of the frame");
        d.operation("DestroyAfter", *this, &ObjectCommands::DestroyAfter, "destroys the object after the given seconds");
        d.operation("SetActive", *this, &ObjectCommands::SetActive, "1 activates the object, 0 deactivates it");
    }
    void Destroy();
    void DestroyAfter(float seconds);
    void SetActive(int active);
};

} // namespace ledge::content
