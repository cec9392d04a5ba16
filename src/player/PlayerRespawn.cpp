#include "player/Player.h"

namespace ledge {

void Player::RespawnEnter() {}
void Player::RespawnUpdate() {}
void Player::RespawnExit() {}

} // namespace ledge
