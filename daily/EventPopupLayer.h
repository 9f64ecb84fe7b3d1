#pragma once
// The base of the event and room popups (WheelUILayer, HRUILayer, LighteningLayer,
// LuckyLevelLayer): a layer with its card and its owner, closed once by its buttons.
//
// A button either closes the popup (the card's close animation, then the report to the owner and
// the layer's removal) or reports at once and removes the layer. Either happens once: the first
// button tapped turns every later tap of the popup into nothing, so an owner is told one code.
// Without an owner the popup reports to nobody. No server call is sent through the network base.
#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class EventPopupLayer : public engine::Layer, public NetworkLayer {
public:
    ~EventPopupLayer() override;

    // The card (null for a face without one).
    engine::Sprite* popup = nullptr;
    // The screen the popup reports to; not owned. Set by the opener.
    ActionDelegate* owner = nullptr;
    void setOwner(ActionDelegate* newOwner) { owner = newOwner; }

    // A button has closed (or is closing) the popup.
    bool isClosing() const { return closing; }

    // The no-code value of closeWith: close without a report.
    static constexpr int kNoReport = -1;

protected:
    // The card's close animation, then the report of the code (none for kNoReport) and the
    // removal; without a card (or one off the stage) at once.
    void closeWith(int code);
    // The report and the removal at once.
    void reportAtOnce(int code);

private:
    void finish(int code);
    bool closing = false;
};
