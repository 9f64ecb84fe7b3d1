#pragma once
// Number conversions shared by the record's writers: the engine's saturating double-to-int32.
#include "engine/Numbers.h"

using engine::clampToInt32;
