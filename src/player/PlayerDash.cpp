#include "player/Player.h"

namespace ledge {

Sequence Player::DashEnter() { co_return; }
void Player::DashUpdate() {}
bool Player::UseRefillDash() { return false; }

} // namespace ledge
