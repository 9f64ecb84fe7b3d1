#include "lobby/FacebookInterface.h"

int fbIndex = 0;
