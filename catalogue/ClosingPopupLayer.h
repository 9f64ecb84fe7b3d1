#pragma once
// The body of a popup whose screen is not built yet: a layer that, on the first frame after it
// entered the scene, reports kActionClose to its owner (when it has one) and removes itself, so
// that the screen that opened it goes on as after a popup the player closed at once. It shows
// nothing, takes no touch, pays nothing and books nothing.
//
// A popup class derives from it and may replace closeAtOnce with what its close must do besides.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"

class ClosingPopupLayer : public engine::Layer {
public:
    bool init() override;
    void onEnter() override;

    // The screen the popup reports to; null: it reports to nobody.
    void setOwner(ActionDelegate* owner) { _owner = owner; }
    ActionDelegate* getOwner() const { return _owner; }
    // Closes the popup now (once; later calls do nothing).
    void close();
    // The popup has closed (set just before it reports).
    bool isClosed() const { return _closed; }

protected:
    // Reports kActionClose to the owner, then removes the popup with cleanup.
    virtual void closeAtOnce();
    // Reports the code to the owner, then removes the popup with cleanup.
    void closeReporting(int code);
    void reportToOwner(int code, void* data = nullptr);

private:
    ActionDelegate* _owner = nullptr;
    bool _closed = false;
};
