#include "state/Record.h"
#include "app/player/SlotSession.h"
