/*
 * Formats short texts and builds endless animation actions for the lobby's screens, keeping no
 * state between calls.
 */
#include "lobby/LobbyWidgets.h"

#include <cstdarg>
#include <cstdio>

#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"

std::string lobbyText(const char* pattern, ...) {
    // vsnprintf never writes past the buffer, so a text longer than 255 characters loses its end.
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

engine::Action* cachedAnimationLoop(const char* name, float pause) {
    engine::Animation* animation = engine::AnimationCache::getInstance()->getAnimation(name);
    if (!animation) return nullptr;
    if (pause <= 0) return engine::RepeatForever::create(engine::Animate::create(animation));
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::Animate::create(animation), engine::DelayTime::create(pause)));
}
