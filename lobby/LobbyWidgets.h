#pragma once
// Small pieces the lobby's screens share.
#include <string>

namespace engine {
class Action;
}

// The lobby's two TrueType fonts.
inline constexpr const char* kArialBlackFont = "fonts/arial-black.ttf";
inline constexpr const char* kEbrimaBoldFont = "fonts/ebrimabd.ttf";

// printf-style text.
std::string lobbyText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A cached animation repeated forever, each round followed by the pause (none when it is 0); null
// when the animation is not in the cache.
engine::Action* cachedAnimationLoop(const char* name, float pause);
