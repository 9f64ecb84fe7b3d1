#pragma once
// The slot screen controller, as far as screens outside the slot machine reach it: its static
// accessor and leaving the machine. Until the slot screen itself is built this class carries only
// that interface; a controller registers itself as the live one at the end of init, and
// getInstance is null whenever no slot screen exists (after exitGame, or once the controller
// is destroyed). Callers check for null.
#include "engine/Layer.h"

class GameControllerView : public engine::Layer {
public:
    static GameControllerView* create();
    bool init() override;
    ~GameControllerView() override;

    // The live slot screen, or nullptr.
    static GameControllerView* getInstance();

    // Leaves the machine: true for another machine (the splash scene's machine mode), false for
    // the lobby. Clears the live-screen pointer.
    void exitGame(bool toMachine);

protected:
    static GameControllerView* instance;
};
