#pragma once
// The jackpot scratcher, a scratch card won by chance during the jackpot check. Two faces:
//
// - the popup (mode 0) over the slot screen announces the prize; PLAY NOW reports kActionPlay to
//   its owner and removes the popup (the slot screen then pushes scene());
// - the card (mode 1, in a scene of its own): three covered rows of a 3 x 3 card are scratched
//   with the finger; the card pays the selected bet times the multiplier of its prize (credited
//   under kCreditAddFromJackpotScratch, once, then shown in the results popup) or, for the
//   Scratch Again prize, deals a new card. When the results popup closes the scene is popped.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "slot/panels/ScratchCardRules.h"
#include "state/NetworkLayer.h"

namespace engine {
class ClippingNode;
class EventListenerTouchAllAtOnce;
class Label;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class JSUILayer : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    // The popup face (mode 0) or the card face (mode 1).
    static JSUILayer* createLayer(int mode);
    // The card face.
    static JSUILayer* create();
    // A new scene holding the card face.
    static engine::Scene* scene();
    ~JSUILayer() override;

    void onEnter() override;
    void onExit() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    using engine::Layer::init;
    virtual bool init(int mode);
    void onAction(engine::Ref* sender, int code, void* data) override;

    // The PLAY NOW button of the popup face.
    void onGetPlay(engine::Ref* sender);
    // Deals a card.
    void setMainInterface();
    // A prize draw (a row of the prize table), and the draw of candidate n.
    int selectOneIndex();
    void selectIndex(int n);
    // Registers a new touch listener bound to the three touch operations, or removes it.
    void setTouchListener(bool on);
    bool checkScratchLine(int row);
    void drawScratch(int row, engine::Touch* touch);
    bool checkScratchStatus();
    void showResult();

    int winSoundId = -1;
    ActionDelegate* owner = nullptr;
    int mode = 0;
    engine::Sprite* card = nullptr;
    engine::EventListenerTouchAllAtOnce* touchListener = nullptr;  // retained while registered
    engine::ClippingNode* rowNodes[3]{};                            // retained
    engine::Node* holeStencils[3]{};                                // retained
    int picks[4]{};
    int prizeRow = 0;
    engine::Label* multiplierLabels[4]{};
    engine::Sprite* cells[3][3]{};
    int scratched[3][3]{};
    engine::Label* winLabel = nullptr;
    engine::Label* betLabel = nullptr;

    // The last deal, and how many cards were dealt.
    panels::ScratchDeal deal;
    int dealsMade = 0;
    // The win was credited (it is credited once).
    bool paid = false;
    // The results popup opened by showResult.
    engine::Ref* resultsPopup = nullptr;
    // Where the card's draws come from (the game's generators unless a test sets its own).
    panels::ScratchRandom random = panels::gameScratchRandom();

    // The cells' places on the card.
    static constexpr float kRowY[3] = {429, 273, 117};
    static constexpr float kColumnX[3] = {218, 342, 466};

private:
    bool initPopupFace();
    bool initCardFace();
    void scratchAt(engine::Touch* touch);
    void openRow(int row);
    void releaseRows();
};
