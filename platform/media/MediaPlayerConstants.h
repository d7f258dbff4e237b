#pragma once
// The movie player's names and numbers: notification names, user-information
// keys, states, modes and error codes, as the phone's movie player has them.

namespace media {

// Notifications; the object is the movie controller.
inline constexpr const char* kMoviePlayerLoadStateDidChangeNotification = "MPMoviePlayerLoadStateDidChangeNotification";
inline constexpr const char* kMoviePlayerPlaybackStateDidChangeNotification =
    "MPMoviePlayerPlaybackStateDidChangeNotification";
inline constexpr const char* kMoviePlayerIsAirPlayVideoActiveDidChangeNotification =
    "MPMoviePlayerIsAirPlayVideoActiveDidChangeNotification";
inline constexpr const char* kMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";

// User information of the finish notification: the reason, and for a
// playback error "error" = {"code", "localizedDescription"}.
inline constexpr const char* kMoviePlayerPlaybackDidFinishReasonUserInfoKey =
    "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";
inline constexpr const char* kMoviePlayerErrorKey = "error";
inline constexpr const char* kMoviePlayerErrorCodeKey = "code";
inline constexpr const char* kMoviePlayerErrorDescriptionKey = "localizedDescription";

// loadState is a bit mask.
namespace MovieLoadState {
enum : unsigned { Unknown = 0, Playable = 1 << 0, PlaythroughOK = 1 << 1, Stalled = 1 << 2 };
}

namespace MoviePlaybackState {
enum : int { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3 };
}

namespace MovieFinishReason {
enum : int { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };
}

namespace MovieSourceType {
enum : int { Unknown = 0, File = 1, Streaming = 2 };
}

namespace MovieControlStyle {
enum : int { None = 0, Embedded = 1, Fullscreen = 2 };
}

namespace MovieScalingMode {
enum : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
}

// Codes of the finish notification's "error". A transport failure (refused,
// dropped, timed out, no network) is -1; everything else is not.
namespace MovieError {
enum : int {
    NetworkFailure = -1,
    UnsupportedURL = 1,   // a scheme other than http, https or file
    FileUnreadable = 2,   // a missing or unreadable file
    NoMediaHeader = 3,    // not a media file, or no header within its first bytes
    MalformedHeader = 4,  // a header that contradicts itself or the data
    HttpStatus = 5,       // the media host answered another status than 200 or 206
    TooLong = 6,          // more bytes than the stream's listed or declared size, or the cap, allow
    NoSpace = 7,          // the device has no room left for the stream's buffer
};
}

}  // namespace media
