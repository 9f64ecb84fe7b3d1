#pragma once
// The application: the object the platform calls at launch and when the app goes to the
// background or returns. Headless, run() launches it and then drives the director frame by frame
// with the frame interval as dt, moving the engine clock along, for a span of game time or until
// the director ends.
#include "engine/Geometry.h"

namespace engine {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    Application();
    virtual ~Application();
    // The application alive, or nullptr.
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // Launches (initGLContextAttrs, applicationDidFinishLaunching), then runs frames until
    // `seconds` of game time have passed or the director has ended. Returns 0, or 1 when the
    // launch reported failure.
    int run(double seconds);
    // The platform's notices that the app went to the background / came back.
    void enterBackground() { applicationDidEnterBackground(); }
    void enterForeground() { applicationWillEnterForeground(); }
};

}  // namespace engine
