#pragma once
// The entry of the game: the one application object of the process, which the engine calls when
// the library has finished launching and when the app goes to the background or comes back.
//
//   gameAppInit();                                  // the app-init hook: the object, owned
//   GameApplication::getInstance()->applicationDidFinishLaunching();
//
// The launch sets up the view (60 frames a second, no frame statistics), starts the social and
// purchase plug-ins, sets the layout globals from the window (StartUpRules.h), seeds the random
// generators once (the system's entropy, or the seed a test or a repeatable run gives), draws
// firstBigWinIndex, adds "fonts" to the resource search order, stores the launch time under the
// preference "play_time" and runs the loading scene.
//
// Going to the background stops the frames, pauses the engine, uploads the profile (which
// saveUserInfo holds back until the server's profile has been restored in this run) and pauses
// the music; coming back resumes all three. Nothing is reloaded from the server on return.
#include <cstdint>
#include <optional>

#include "engine/Application.h"
#include "engine/Ref.h"

class GameApplication : public engine::Application, public engine::Ref {
public:
    // Creates the application object and hands it to the process-wide owner; the one owned before
    // is destroyed.
    static GameApplication* create();
    // The owned application object, or null.
    static GameApplication* getInstance();
    // Destroys the owned object (the end of the process, tests).
    static void destroyInstance();

    // The seed of the next launch's random generators: none for the system's entropy.
    static void setLaunchSeed(std::optional<uint32_t> seed);

    // Red, green, blue and alpha 8 bits, depth 24, stencil 8.
    void initGLContextAttrs() override;
    // The launch; always true.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    static constexpr const char* kViewName = "Ombrelux Slot";

    ~GameApplication() override;

private:
    GameApplication() = default;
};

// The app-init hook the activity's start runs: a debug line under the tag "main" and a new
// application object for the owner.
void gameAppInit();
