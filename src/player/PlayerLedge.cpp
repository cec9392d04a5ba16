#include "player/Player.h"

namespace ledge {

bool Player::CanGrabLedge(std::int32_t, std::int32_t) { return false; }
void Player::GrabLedge(std::int32_t, std::int32_t) {}
bool Player::ledgeSearch() { return false; }
void Player::LedgeGrabEnter() {}
void Player::LedgeGrabUpdate() {}
void Player::LedgeClimbEnter() {}
void Player::LedgeClimbUpdate() {}
void Player::LedgeClimbExit() {}

} // namespace ledge
