#pragma once
#include <vector>

#include "engine/Node.h"
#include "state/GameData.h"
