#pragma once
// The bonus-triggered overlay over the slot screen: the bonus symbols of the field fly to the
// middle of the screen and burst, a congratulations banner drops in with the name of the
// machine's bonus game, and from 4.0 s on a tap anywhere starts the game: the overlay clears, puts
// open curtains on the slot screen and has the slot screen close them and open the bonus game
// (GameControllerView::animateCloseUp with the bonus flag).
//
// Timeline from creation: symbols fly 0.3 s - 2.3 s and fade until 2.7 s; the banner comes in
// 3.3 s - 4.0 s; the tap button is live from 4.0 s; the tap closes it at once and the curtains
// come 0.65 s later.
#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

class BonusGameWait : public engine::Layer {
public:
    // Creates the overlay over the owner (z-order 255, its tap button above at 256) with one bonus
    // symbol at each of the first count places (count kept within 0..20; the array is read no
    // further and not kept). flag 1: the tap leads to the bonus game.
    static BonusGameWait* initWithSpritePos(const engine::Point* places, int count, engine::Node* owner, int flag);
    BonusGameWait() = default;
    ~BonusGameWait() override;
    using engine::Layer::init;
    virtual bool init(const engine::Point* places, int count, engine::Node* owner, int flag);
    void onExit() override;
    void cleanup() override;

    // ---- steps ----
    void beginAnimations(float dt);
    void addPQFunc(engine::Node* symbol);
    void removeSelfAction(engine::Node* node);
    void delayAction3();
    void delayAction07(engine::Node* node);
    void enableKeys();
    void touchAction(engine::Ref* sender);
    void exitDo(engine::Node* node);

    // ---- the record ----
    int closeUpFlag = 0;
    std::vector<engine::Sprite*> symbols;  // retained while they fly
    engine::Sprite* dim = nullptr;
    engine::Sprite* banner = nullptr;
    engine::Sprite* badge = nullptr;
    engine::ParticleSystemQuad* fireLeft = nullptr;
    engine::ParticleSystemQuad* fireRight = nullptr;
    engine::ParticleSystemQuad* glow = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Sprite* tapBase = nullptr;
    engine::MenuItem* tapButton = nullptr;
    engine::Menu* tapMenu = nullptr;

    // Whether the tap button takes a tap now.
    bool isWaitingForTap() const;

private:
    void releaseSymbols();
    // Particle systems made here carry a reference of ours until the overlay goes.
    engine::ParticleSystemQuad* keepParticle(engine::ParticleSystemQuad* ps);
    std::vector<engine::ParticleSystemQuad*> _particles;
};
