#pragma once
// The lobby as the headless player plays it, on the live lobby (WorldLayer::getInstance()):
//
// - playTutorial: the first-run tutorial as a new player plays it, when the lobby shows it: each
//   step tapped (the first once its hint has come), the return bonus in between, until the last
//   step sends the player into location 0 through the transition scene.
// - the return bonus, from the tutorial or over the map, collected (DailyPlay.h).
// - goToWorld: the world of a machine. The VIP room through its button on the bottom bar (and back
//   to world 0 the same way); the other worlds through the globe button and the world picker's
//   play button of the world (the lobby's offer that the globe also opens closed first).
// - closePopups: the offers and the video notice waiting over the lobby closed, each reported.
// - waitUntilReady: the lobby takes touches again, once its daily-bonus answer has come.
// - centreIcon: the strip dragged one icon at a time (touches handed to the lobby's handlers) until
//   the machine's icon stands in the middle of the window, and its menu open.
// - chooseMachine: the icon's play item tapped where it is, which hands over to the transition
//   scene; for a locked machine its icon tapped instead (the "LOCKED" dialog, whose message is
//   reported, and its OK tapped).
//
// Each step advances the game by the session's own frame step (answers delivered as they come)
// and reports what it did.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Scene;
}

class Character;
class WorldLayer;
struct GameData;

class LobbyPlay {
public:
    // One frame of the session; false when the session failed (its error is kept there).
    using Step = std::function<bool()>;
    using Report = std::function<void(const std::string&)>;

    LobbyPlay(Step step, Report report) : _step(std::move(step)), _report(std::move(report)) {}

    // `next`: the transition scene the tutorial's end goes to; null when the lobby shows none.
    bool playTutorial(engine::Scene*& next);
    bool goToWorld(GameData& record, int world);
    bool closePopups();
    // The lobby's video check let run, its outcome reported (the notice's kind, or none), and the
    // notice closed.
    bool reportVideoCheck();
    // Within the game seconds.
    bool waitUntilReady(double seconds = 30);
    // The lobby shown again after a scene pushed over it has popped: the same lobby, whose
    // daily-bonus answer has been seen.
    void lobbyBackFromPushedScene();
    bool centreIcon(int position);

    struct Choice {
        bool locked = false;
        engine::Scene* next = nullptr;  // the scene the lobby is going to (an open machine's)
        std::string lockedMessage;      // the dialog's message ("" in the VIP room, which shows none)
    };
    bool chooseMachine(int row, Choice& choice);

    // The credits label shows the record's credits; false (with why()) otherwise.
    bool creditsLabelShows(double credits);

    // Why the last step failed ("" when none did).
    const std::string& why() const { return _why; }

    // The lobby on the stage with nothing coming after it, or null.
    static WorldLayer* lobbyShown();

private:
    bool fail(const std::string& why);
    // Frames until the condition holds, within the game seconds.
    bool stepUntil(const std::function<bool()>& done, double seconds, const std::string& what);
    // The finger on the strip: down, moving by dx over a second, up.
    void drag(WorldLayer* lobby, double dx);
    static bool menuOpen(const Character* icon);
    // The return bonus open over the lobby played until it has gone (DailyPlay.h).
    bool playReturnBonus(WorldLayer* lobby);
    // Taps the tutorial's tap catcher of the lobby; false (with why()) when it could not.
    bool tapTutorial(WorldLayer* lobby);

    Step _step;
    Report _report;
    std::string _why;
    // The director's scene changes when a lobby was last ready (for every LobbyPlay of the run).
    static inline uint64_t _readyAtSceneChange = ~uint64_t(0);
};
