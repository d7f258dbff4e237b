#pragma once
// What the image and media hosts of the stand-in serve: generated, not stored.
//
// A media file is a minimal ISO media file: an "ftyp" box, a "moov" box whose
// "mvhd" carries the file's duration, then one "mdat" box up to the file's
// size, filled with bytes generated from the URL path. The same path and size
// always give the same bytes; different paths differ.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace service {

class Catalogue;

// A media file the host serves.
struct MediaFile {
    std::int64_t size = 0;
    double duration = 0;  // seconds, as the header carries it
};

// The first bytes of a file: "ftyp", "moov" with "mvhd", and the header of
// "mdat" (the media data follow it up to the file's size).
std::string mediaHeader(const MediaFile& file);

// Bytes [offset, offset + length) of the file at a URL path.
void fillMedia(const std::string& path, const MediaFile& file, std::int64_t offset, char* out, std::int64_t length);
// The generated filler alone, at the same offsets (what follows the header).
void fillMediaData(const std::string& path, std::int64_t offset, char* out, std::int64_t length);

// A real PNG of the given size, one colour derived from the name.
std::string makePng(const std::string& name, int width, int height);

// The media host: which files exist, how fast each path is served, and the
// serving itself (Range, and the faults the service scripts for a path).
class MediaHost {
public:
    explicit MediaHost(const Catalogue& catalogue);
    ~MediaHost();
    MediaHost(const MediaHost&) = delete;
    MediaHost& operator=(const MediaHost&) = delete;

    // Files beyond the catalogue's.
    void addFile(const std::string& path, std::int64_t size, double duration);
    // The file at a URL path: an added one, or a catalogue MV's address
    // (/mv/<id>.mp4, _hd, _uhd) that the MV lists, with its size and duration.
    std::optional<MediaFile> file(const std::string& path) const;
    // The file as a live host knows it, the newest host first.
    static std::optional<MediaFile> findAnywhere(const std::string& path);

    // Bytes per second of real time for a path; 0 takes the limit away.
    void setRate(const std::string& path, std::int64_t bytesPerSecond);
    std::int64_t rate(const std::string& path) const;
    void clearRate(const std::string& path) { setRate(path, 0); }
    void clearRates();

    // What the service's faults ask of one reply.
    struct Faults {
        bool ignoreRange = false;
        std::int64_t dropAfter = -1;  // close after this many body bytes
        std::int64_t holdAfter = -1;  // wait for a release after this many
        std::int64_t extraBytes = 0;  // the file is this much longer than listed
        bool endless = false;         // no length, no range: the file's bytes, then filler for ever
    };
    // How a serving thread waits and reports, provided by the service.
    struct Hooks {
        std::function<void()> hold;                     // until released or stopped
        std::function<bool(double seconds)> sleep;      // false when the service stops
        std::function<void(std::int64_t total)> sent;   // body bytes sent so far
    };
    // Answers a GET of a media path: 404 for an unknown file, Range with 206,
    // a range past the end with 416, otherwise 200. An endless reply is a 200
    // without a length whatever the range: the file's header and bytes, then
    // its filler on and on until the client goes or the service stops.
    void serve(const httplib::Request& req, httplib::Response& res, const Faults& faults, Hooks hooks) const;

private:
    const Catalogue& catalogue_;
    mutable std::mutex mu_;
    std::map<std::string, MediaFile> added_;
    std::map<std::string, std::int64_t> rates_;
};

}  // namespace service
