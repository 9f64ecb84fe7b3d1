#include "app/player/SlotSession.h"
#include "devserver/DevServer.h"
#include "slot/GameControllerView.h"
#include "engine/Node.h"
