#include "player/Player.h"

namespace ledge {

void Player::UpdateSprite() {}

} // namespace ledge
