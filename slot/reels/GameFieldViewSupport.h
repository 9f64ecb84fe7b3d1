#pragma once
// Internal helpers shared by the reels view's sources (not part of its public interface).
struct GameData;

namespace engine {
class Node;
class ParticleSystemQuad;
}  // namespace engine

namespace fieldview {

// The game record, or a blank one while none exists (so that the view never reads a null record).
GameData& gameData();
// The visible rows (playlinesCount within 1..4).
int rows();
// A uniform value in [0, 1) from the effects' generator: the view's draws only decorate.
double uniform();
// Adds a system from makeParticle to the parent at z and gives up makeParticle's reference.
void addOwnedParticle(engine::Node* parent, engine::ParticleSystemQuad* ps, int z);

}  // namespace fieldview
