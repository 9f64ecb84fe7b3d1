/*
 * Builds the hook table on first use, whatever the start-up order.
 */
#include "catalogue/ScreenHooks.h"

ScreenHooks& screenHooks() {
    static ScreenHooks hooks;
    return hooks;
}
