/*
 * Holds the single process-wide route flag; a real change calls airPlayRouteChanged on each live
 * movie controller, while reset clears it without telling anyone.
 */
#include "media/AirPlayRoute.h"

#include "media/MoviePlayerController.h"

namespace media {

namespace {
bool gActive = false;
}

bool AirPlayRoute::isActive() { return gActive; }

void AirPlayRoute::setActive(bool active) {
    if (active == gActive) return;
    gActive = active;
    for (const auto& c : MoviePlayerController::liveControllers()) c->airPlayRouteChanged();
}

void AirPlayRoute::reset() { gActive = false; }

}  // namespace media
