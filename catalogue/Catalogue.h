#pragma once
// The catalogue's public headers in one include: the tables, the app-wide globals, the rules
// over the tables and the small helpers.
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/Tables.h"
