/*
 * Holds the one ScreenHooks instance, made on first call.
 */
#include "ui/ScreenHooks.h"

ScreenHooks& ScreenHooks::shared() {
    static ScreenHooks hooks;
    return hooks;
}
