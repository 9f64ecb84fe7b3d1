#pragma once
// The free-spins congratulation banner that the reels view shows when a spin has won free spins.
// It drops in with the number of spins, waits for a tap (touches live 1 s after creation), fades,
// puts the reels' symbols back in place of the big free-spin pictures and then starts the free
// spins through GameFieldView::invokeBigSpinEndBlock.
#include <vector>

#include "engine/Layer.h"

namespace engine {
class Label;
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

class FreeSpinsWait : public engine::Layer {
public:
    // The banner, already added to owner at z-order 100 (null without an owner). pending is 1
    // for a banner whose closing step is still due (the value openers pass).
    static FreeSpinsWait* initWithNumSpins(int spins, engine::Node* owner, int pending);
    FreeSpinsWait() = default;
    ~FreeSpinsWait() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    using engine::Layer::init;
    virtual bool init(int spins, engine::Node* owner, int pending);

    void beginAnimations(float dt);
    void beginAction1();
    void beginAction2();
    // The closing step, 0.65 s after the tap; acts only while pending is 1.
    void exitDo();
    void exitDoAction();

    // ---- the record ----
    int pending = 0;
    engine::Sprite* banner = nullptr;
    engine::Sprite* backdrop = nullptr;
    engine::Label* countLabel = nullptr;
    engine::ParticleSystemQuad* fireLeft = nullptr;
    engine::ParticleSystemQuad* fireRight = nullptr;
    engine::ParticleSystemQuad* sparkle = nullptr;
    engine::Label* tapLabel = nullptr;

    bool isTapped() const { return tapped; }

private:
    bool tapped = false;
};
