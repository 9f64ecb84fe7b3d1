#pragma once
// The fruit-circle bonus scenes: sixteen circles in a four-by-four grid, each hiding a question
// mark, and a bird at the left edge (a toucan on the rainforest machine, a chameleon on the
// Rapunzel machine). Each tap reveals the next entry of the composed picks: a coin prize flies as
// a fruit from the circle into the bird's mouth and is paid on arrival; the frog entry shows the
// end-of-chapter sign, the bird leaves and the game ends. The frame's set-up, composition,
// payment label, count-up and return are the bonus scene frame's.
//
// Timeline from the end of the entry transition: curtains open (0.6 s), 1 s later the panel and
// the bird come in and the circles show (1.2 s); a fruit is paid 0.9 s after its tap and the grid
// is live again about 2.37 s after it; the end sign pops in 0.4 s and the curtains close at 0.9 s.
#include <array>
#include <string>

#include "bonus/BonusSceneFrame.h"

namespace engine {
class Animation;
class MenuItem;
class SpriteBatchNode;
}  // namespace engine

class BonusFruitCircleScene : public BonusSceneFrame {
public:
    static constexpr int kCircleCount = 16;
    static constexpr int kCircleTagBase = 100;
    static constexpr int kQuestionTag = 10;
    static constexpr int kIdleActionTag = 100;

    ~BonusFruitCircleScene() override;
    using BonusSceneFrame::init;
    bool init(BonusGameType type) override;
    void onExit() override;
    void cleanup() override;

    // ---- the family's operations ----
    void initBegin() override;
    void initGameField() override;
    void disableAllCircles();
    void enableAllCircles();
    using BonusSceneFrame::beginAnimations;
    void beginAnimations(engine::Node* node);
    void beginRoundAnimation();
    void beginRoundAnimationAction(engine::Node* node);
    float circlesAppear();
    void circlesAppearAction(engine::Node* questionMark);
    float qMarksFadeIn();
    void makePSMiddle();
    void animateCircleWait();
    void stopCircleWait();
    void beginTukanSitAnimation(float unused);
    void beginTukanSitAnimationAction(engine::Node* node);
    void stopTukanSitAnimation();
    void circleAction(engine::Ref* sender);
    void circlePressAnimation(int k);
    engine::Sprite* getRandomFuit();
    void eatFuitForm(int k);
    void eatFuitFormAction2(engine::Node* fruit);
    void eatFuitFormAction3(engine::Node* node);
    void makePayment(int k);
    void makeEndOff(int k);
    void makeEndOffAction(engine::Node* node);
    void makeEndOffAction2(engine::Node* node);
    void animationEnd();
    // pattern(1)..pattern(n), then pattern(1) again, total / n seconds each; the sprite shows its
    // frame from before once it has played.
    static engine::Animation* createFrameAnimation(const char* pattern, int count, float total);
    // The fruit's frame number for a draw u in [0, 1): 1 and 5 with 1/8 each, 2..4 with 1/4.
    static int fruitNumber(double u);

    engine::MenuItem* circleAt(int k) const { return k >= 0 && k < kCircleCount ? circleItems[k] : nullptr; }
    engine::Node* questionMarkOf(int k) const;

    // ---- the record ----
    std::array<engine::MenuItem*, kCircleCount> circleItems{};
    bool firstRound = true;
    engine::Sprite* tukanSitSprite = nullptr;
    engine::Sprite* tukanEatSprite = nullptr;
    engine::Vec2 perchPoint;
    engine::Vec2 mouthPoint;
    engine::Vec2 labelPoint;
    engine::Vec2 fieldMiddle;
    engine::ParticleSystemQuad* middleParticle = nullptr;
    // The field's standby effect, held by the scene until it goes.
    engine::ParticleSystemQuad* standbyParticle = nullptr;
    // The fruit sprite of the last fruit (decoration: the prize is the pick's ladder entry).
    std::string lastFruitFrame;

protected:
    // ---- what the two scenes differ in ----
    struct Art {
        const char* sheets[3];  // frame lists, each with its picture (.png)
        float referenceHeight;  // the art's height (its width is 1136)
        const char* background;
        const char* circle;
        const char* question;
        const char* appearParticle;
        const char* middleParticle;
        const char* tapParticle;
        const char* fruit;  // with %d
        const char* endSign;
        const char* sitSheet;  // the batch pictures of the bird
        const char* eatSheet;
        const char* sitFrame;  // with %d
        int sitFrames;
        const char* eatFrame;  // with %d
        int eatFrames;
        float eatSeconds;
    };
    virtual const Art& art() const = 0;
    // The class-wide counter of count-up steps that chooses the payout sound.
    virtual int& payoutSoundCounter() = 0;
    // The bird at rest and eating, placed; perchPoint, mouthPoint and labelPoint set.
    virtual void placeBirds(float panelWidth, float panelHeight) = 0;
    // Where the bird at rest sits once it has come in.
    virtual engine::Vec2 birdRestPoint() const = 0;
    // The fruit's way from the circle into the mouth (ends with the payment).
    virtual engine::FiniteTimeAction* fruitFlight(const engine::Vec2& from, float circleHeight) = 0;
    virtual engine::Vec2 paymentLabelPoint() const { return mouthPoint; }

    bool usesSceneSheet() const override { return false; }
    engine::Sprite* makeCallToAction() override { return nullptr; }
    void animateOpenUpAction(engine::Node* node) override;
    int pickTotal() const override { return kCircleCount; }

    void countUpStepSound() override;
    engine::SpriteBatchNode* birdBatch(const char* picture);

private:
    bool _over = false;
};

// Machine kind 0: the toucan.
class BonusHunterScene : public BonusFruitCircleScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusHunterScene>(type); }
    static int payoutSoundStep;

protected:
    const Art& art() const override;
    int& payoutSoundCounter() override { return payoutSoundStep; }
    void placeBirds(float panelWidth, float panelHeight) override;
    engine::Vec2 birdRestPoint() const override;
    engine::FiniteTimeAction* fruitFlight(const engine::Vec2& from, float circleHeight) override;
};

// Machine kind 16: the chameleon.
class BonusChameleonScene : public BonusFruitCircleScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusChameleonScene>(type); }
    static int payoutSoundStep;

protected:
    const Art& art() const override;
    int& payoutSoundCounter() override { return payoutSoundStep; }
    void placeBirds(float panelWidth, float panelHeight) override;
    engine::Vec2 birdRestPoint() const override { return perchPoint; }
    engine::FiniteTimeAction* fruitFlight(const engine::Vec2& from, float circleHeight) override;
    engine::Vec2 paymentLabelPoint() const override { return engine::Vec2(labelPoint.x, 1.3f * labelPoint.y); }
};
