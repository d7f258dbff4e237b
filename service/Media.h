#pragma once
// What the image and media hosts of the stand-in serve: generated, not stored.

#include <cstdint>
#include <string>

namespace service {

// Deterministic bytes of a media file named by its URL path: the same path
// always gives the same bytes, different paths differ.
void fillMedia(const std::string& path, std::int64_t offset, char* out, std::int64_t length);

// A real PNG of the given size, one colour derived from the name.
std::string makePng(const std::string& name, int width, int height);

}  // namespace service
