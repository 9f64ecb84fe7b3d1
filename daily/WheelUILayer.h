#pragma once
// The wheel-bonus popup in its three faces (WheelUIType):
//   0 the how-to card of the wheel bonus (the side-feature panel's info button; no owner):
//     GET SPINNING and the close button both close it and report kActionPlay;
//   1 the congratulation of a won wheel bonus over the slot screen: PLAY NOW reports kActionPlay
//     at once (the slot screen then opens the Zurid uz Irizer);
//   2 the wheel-day announcement of the lobby with its countdown to the end of the day: GET
//     SPINNING closes it and reports kActionPlay.
// The how-to and congratulation faces show the frenzy mark while the wheel day has seconds left.
// The dimmed backdrop swallows taps without effect.
#include "daily/EventPopupLayer.h"

enum WheelUIType : int {
    kWheelUIHowTo = 0,
    kWheelUICongrats = 1,
    kWheelUIEvent = 2,
};

class WheelUILayer : public EventPopupLayer {
public:
    // Null for a face outside 0..2.
    static WheelUILayer* createWheelUILayer(int type);
    using engine::Layer::init;
    virtual bool init(int type);
    void update(float dt) override;

    // How-to GET SPINNING and close, event GET SPINNING: close, then kActionPlay.
    void onGetSpinning(engine::Ref* sender);
    // Congratulation PLAY NOW: kActionPlay at once.
    void onGetPlay(engine::Ref* sender);

    int type = 0;
    engine::Label* countdownLabel = nullptr;  // face 2

    // The mark of the how-to and congratulation faces: the frenzy mark on the wheel day.
    static const char* markPicture();

private:
    bool initHowTo();
    bool initCongrats();
    bool initEvent();
};
