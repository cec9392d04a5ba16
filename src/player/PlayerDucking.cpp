#include "player/Player.h"

namespace ledge {

void Player::DuckingEnter() {}
void Player::DuckingUpdate() {}
void Player::DuckingExit() {}
void Player::AttackUpdate() {}
void Player::BowAttackUpdate() {}

} // namespace ledge
