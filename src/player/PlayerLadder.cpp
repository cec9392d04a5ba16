#include "player/Player.h"

namespace ledge {

bool Player::CanClimbLadder(std::int32_t, std::int32_t) { return false; }
void Player::ClimbLadder(std::int32_t, std::int32_t) {}
bool Player::ladderSearch() { return false; }
void Player::LadderClimbEnter() {}
void Player::LadderClimbUpdate() { fsm->changeState(States::Normal); }
void Player::LadderClimbExit() {}

} // namespace ledge
