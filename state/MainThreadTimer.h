#pragma once
// Work for the main thread at a later moment of the engine clock.
#include <functional>

// Runs the work on the main thread once the engine clock has reached the due time (seconds since
// the epoch); until then it waits in the main-thread queue, looked at once per drain (once per
// frame). Work that must not run any more checks a token of its own when it runs.
void runOnMainThreadAt(double due, std::function<void()> work);
