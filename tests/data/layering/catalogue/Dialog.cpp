#include "catalogue/Dialog.h"

#include "engine/Node.h"
// #include "slot/Commented.h"
#include "slot/GameControllerView.h"
#include "../lobby/WorldLayer.h"
