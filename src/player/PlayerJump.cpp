#include "player/Player.h"

namespace ledge {

void Player::Jump() {}
bool Player::WallJumpCheck(std::int32_t) { return false; }
void Player::WallJump(std::int32_t) {}
void Player::SpringBounce() {}

} // namespace ledge
