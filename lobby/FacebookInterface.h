#pragma once
// The game's link to the social network.

// The origin of the current social action: 0..10 the lobby and the screens opened from it
// (1 profile, 2 gift send, 3 gift receive, 4 lobby login, 5 lobby gifts), 11..19 the slot screen.
extern int fbIndex;
