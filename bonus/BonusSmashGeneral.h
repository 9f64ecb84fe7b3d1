#pragma once
// The gold-rush shooting gallery: twelve targets stand on a background picture that covers the
// window, a gun waits in the corner. A tap on a target fires the gun, the target breaks and the
// next prize of the composed picks (or the frog, which ends the game) shows where it stood. The
// rest is the bonus scene frame; the targets, prizes, labels and frogs live in the background's
// own space, so they keep their places on the picture whatever the window's aspect.
//
// The dispatcher makes the layer, runs init with the type, hands it the target records
// (setItemPositions: the field, the ladder and the composition) and puts it into a scene.
#include <string>
#include <vector>

#include "bonus/BonusBoxScenes.h"
#include "engine/Value.h"

namespace engine {
class Animation;
}

class BonusSmashGeneral : public BonusSceneFrame {
public:
    // The scene of the layer: init with the type, then the records; a layer whose init failed
    // gets no records and the scene comes back without it.
    static engine::Scene* sceneWith(BonusSmashGeneral* layer, BonusGameType type, const engine::ValueVector& records);
    static engine::Scene* scene(BonusGameType type, const engine::ValueVector& records) {
        return sceneWith(new BonusSmashGeneral(), type, records);
    }

    ~BonusSmashGeneral() override;
    using BonusSceneFrame::init;
    bool init(BonusGameType type) override;
    void cleanup() override;

    // ---- the gallery's operations ----
    virtual void setItemPositions(const engine::ValueVector& records);
    void initGameField() override;
    void getBox(_bg2Box& box, int i);
    static engine::Animation* createFrameAnimation(const char* pattern, int count, float total);
    void animateBoxAppear();
    void animateBoxAppearAction1(engine::Node* target);
    void animateBoxAppearAction2(engine::Node* node);
    void boxAction(engine::Ref* sender);
    void disableAllBoxes();
    void enableAllBoxes();
    void animatePrizeFor(int i);
    void makePaymentOrFrog(int i);
    void makePaymentOrFrogAction1(engine::Node* prize, double newTotal);
    void animationEndAction1(engine::Node* node, int i);

    int boxCount() const { return itemCount; }

    // ---- the record ----
    engine::ValueVector itemPositions;
    int itemCount = 0;
    engine::Sprite* backgroundSprite = nullptr;
    float coverScale = 1;
    engine::Sprite* gunSprite = nullptr;
    engine::Animation* gunAnimation = nullptr;  // retained
    std::vector<_bg2Box> items;
    std::vector<engine::Sprite*> brokenSprites;  // the broken target of each item
    std::vector<engine::Vec2> itemAnchors;

protected:
    const PrizeRules& prizeRules() const override { return _rules; }
    bool usesSceneSheet() const override { return false; }
    engine::Sprite* makeCallToAction() override { return nullptr; }
    int pickTotal() const override { return itemCount; }
    void animatePicksAppear() override { animateBoxAppear(); }
    void enablePicks() override { enableAllBoxes(); }
    void disablePicks() override { disableAllBoxes(); }
    engine::Node* pickNode(int pick) const override;
    void setPickPrize(int pick, engine::Sprite* prize) override;
    engine::Sprite* pickPrize(int pick) const override;
    void revealUnopenedPicks() override;

private:
    // The prize sprite of a ladder index over target i, as the reveals place it.
    engine::Sprite* prizeOver(int i, int ladderIndex, float scale, int z);
    PrizeRules _rules;
};
