#include "player/Player.h"

namespace ledge {

void Player::NormalUpdate() {}

} // namespace ledge
