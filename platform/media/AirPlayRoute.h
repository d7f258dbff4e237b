#pragma once
// The AirPlay route, one per process: on while the picture goes to another
// screen. There is no route picker: tests, the shell and a tap on a volume
// view's route button switch it. While it is on, every movie controller that
// allows AirPlay answers airPlayVideoActive, and each posts its change
// notification when the route switches. Main run loop only.

namespace media {

class AirPlayRoute {
public:
    static bool isActive();
    static void setActive(bool active);
    static void toggle() { setActive(!isActive()); }
    // Tests: off, without a notification.
    static void reset();
};

}  // namespace media
