#pragma once
#include "catalogue/Dialog.h"
#include "slot/GameControllerView.h"
