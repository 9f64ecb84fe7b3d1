#pragma once
// The high-roller room popup in its three faces (HRUIType):
//   1 the room is open, 2 welcome to the room (both shown once each by the lobby): OK and the
//     close button close the popup and report kActionCollect;
//   3 a level-up inside the room (the slot screen): OK stops its sound, closes the popup and
//     reports kActionSecondary (the slot screen moves on to the room's next machine); the close
//     button closes it and reports kActionCollect.
// The dimming backdrop is a plain picture: it takes no taps.
#include "daily/EventPopupLayer.h"

enum HRUIType : int {
    kHRUICongrats = 1,
    kHRUIWelcome = 2,
    kHRUINextLevel = 3,
};

class HRUILayer : public EventPopupLayer {
public:
    // Null for a face outside 1..3.
    static HRUILayer* createHRUILayer(int type);
    using engine::Layer::init;
    virtual bool init(int type);

    // OK and close of faces 1 and 2, close of face 3: close, then kActionCollect.
    void onBackTouch(engine::Ref* sender);
    // OK of face 3: the sound stopped, close, then kActionSecondary.
    void onNextTouch(engine::Ref* sender);

    int type = 0;
    // The effect id of face 3's sound; -1 when none plays.
    int soundId = -1;
};
