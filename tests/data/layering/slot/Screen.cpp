#include "lobby/WorldLayer.h"
#include "state/Record.h"
#include <rapidjson/document.h>
#include "devserver/DevServer.h"
