/*
 * Gives the prefab table its functions in the two shapes that PrefabDef's pointers accept. A build
 * function makes the object and returns a Built with the root and its configurable components; a
 * finish function receives that same Built by reference once the level's values are written.
 * Changing either signature means changing PrefabDef as well.
 */
#pragma once
// The prefab functions, one per kind (the table in Prefab.cpp names them for the level data).
#include "content/Prefab.h"

namespace ledge::content {

Built buildPlayer(PrefabContext&, const Placement&);
// Runs after the map's values, when the standing box has its final size and the player can be set
// on its feet.
void finishPlayer(PrefabContext&, const Placement&, Built&);
// Shares one template with buildWorm; the two differ in enemy type, art, idle animation and box
// size.
Built buildCrawler(PrefabContext&, const Placement&);
Built buildWorm(PrefabContext&, const Placement&);
Built buildPushBlock(PrefabContext&, const Placement&);
Built buildMovingPlatform(PrefabContext&, const Placement&);
Built buildMovingBlock(PrefabContext&, const Placement&);
Built buildFallingPlatform(PrefabContext&, const Placement&);
Built buildSolid(PrefabContext&, const Placement&);
Built buildOneWay(PrefabContext&, const Placement&);
Built buildLadder(PrefabContext&, const Placement&);
Built buildBumper(PrefabContext&, const Placement&);
Built buildGameManager(PrefabContext&, const Placement&);
Built buildSpawnPoint(PrefabContext&, const Placement&);
void finishSpawnPoint(PrefabContext&, const Placement&, Built&);
Built buildMarker(PrefabContext&, const Placement&);
Built buildCheckpoint(PrefabContext&, const Placement&);
void finishCheckpoint(PrefabContext&, const Placement&, Built&);
Built buildDoor(PrefabContext&, const Placement&);
Built buildSpike(PrefabContext&, const Placement&);
// Runs after the map's direction has been written, which buildSpike cannot know yet.
void finishSpike(PrefabContext&, const Placement&, Built&);
Built buildSpring(PrefabContext&, const Placement&);
Built buildRefill(PrefabContext&, const Placement&);
Built buildHealthPotion(PrefabContext&, const Placement&);
Built buildCamera(PrefabContext&, const Placement&);
Built buildParticle(PrefabContext&, const Placement&);
Built buildProjectile(PrefabContext&, const Placement&);
Built buildScreenFader(PrefabContext&, const Placement&);
Built buildHealthBar(PrefabContext&, const Placement&);
void finishHealthBar(PrefabContext&, const Placement&, Built&);
Built buildCreditTovarel(PrefabContext&, const Placement&);
Built buildCreditPallomir(PrefabContext&, const Placement&);

} // namespace ledge::content
