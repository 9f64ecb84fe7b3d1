/*
 * Launches the application and drives the director with a fixed time step taken from its animation
 * interval. No real time is waited for, and the latest Application constructed is the one
 * getInstance() returns.
 */
#include "engine/Application.h"

#include "engine/Clock.h"
#include "engine/Director.h"

namespace engine {

namespace {
Application* g_application = nullptr;
GLContextAttrs g_attrs;
}  // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    // Destroying an older application leaves a newer one registered.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { g_attrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return g_attrs; }

int Application::run(double seconds) {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;
    Director* d = Director::getInstance();
    double ran = 0;
    // The small margin keeps rounding in the sum from adding a frame. With an interval of 0.25,
    // run(0.9) plays four frames and ends at 1.0, since only whole frames run.
    while (ran + 1e-9 < seconds && !d->hasEnded()) {
        auto dt = static_cast<float>(d->getAnimationInterval());
        Clock::advance(dt);
        d->mainLoop(dt);
        ran += dt;
    }
    return 0;
}

}  // namespace engine
