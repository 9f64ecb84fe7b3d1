#pragma once
// The money meter of the machines whose side feature it is.
//
// Type 1, the win popup: a full-window congratulation with a coin rain and a PLAY NOW button, which
// reports kActionCollect (1) to its delegate and removes the popup.
// Type 2, the hand-over: draws a prize multiplier and a round count from moneyMeterTable and opens
// the machine's lucky challenge in money-meter mode over the slot screen with the selected bet as
// the stake. When that challenge reports its end, the layer reports kActionFinish (3) to its
// delegate and removes itself, so that the slot screen forgets it and the meter can fire again.
//
// The slot screen adds either at z-order 32, tag 32, keeps it as moneyMeterPopup and sets itself as
// the delegate.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "state/NetworkLayer.h"

class LuckyChallenge;

// A row of the money-meter table: a uniform u with lower <= u <= upper selects it.
struct MoneyMeterRow {
    double lower;
    double upper;
    double multiplier;
    double rounds;
};
constexpr int kMoneyMeterRows = 16;
extern const MoneyMeterRow moneyMeterTable[kMoneyMeterRows];
// The first row whose bounds hold u; u outside [0, 1] (or not a number) is taken as the nearest
// end of the table.
int moneyMeterRowFor(double u);

class MoneyMeterUILayer : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    static MoneyMeterUILayer* createLayer(int type);
    ~MoneyMeterUILayer() override;

    void onEnter() override;
    void onExit() override;
    using engine::Layer::init;
    virtual bool init(int type);
    void onAction(engine::Ref* sender, int code, void* data) override;

    // The PLAY NOW button of the type-1 popup.
    void onGetPlay(engine::Ref* sender);

    // Set by the opener; told when PLAY NOW is pressed (type 1) or the challenge ended (type 2).
    ActionDelegate* delegate = nullptr;
    // The looping win sound of the type-1 popup, -1 when none plays.
    int loopSoundId = -1;

    // Type 2: the row drawn and the challenge opened (null when none could be opened).
    int type = 0;
    int drawnRow = -1;
    LuckyChallenge* challenge() const { return _challenge.get(); }

private:
    bool initWinPopup();
    bool initHandOver();
    // The hand-over is over: report kActionFinish once and leave.
    void finish();

    engine::RefPtr<LuckyChallenge> _challenge;
    bool _finished = false;
};
