#include "Json.h"
  #  include <catalogue/Globals.h>
