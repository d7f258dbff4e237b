#pragma once
// Images. Nothing is decoded into pixels: an image knows its name, its size in
// points and its stretch caps. Named images take their size from the bundle's
// manifest "images.json" (resources/): {"name": {"width": w, "height": h,
// "leftCap": l, "topCap": t}}. Names are looked up without ".png"/".jpg" and
// without "@2x"; a name that the manifest does not list is an image of size 0
// (still named, so that queries by image name find it), and the first time it is
// asked for it is logged as a warning. Images made from bytes read their pixel
// size from the PNG, JPEG or GIF header.

#include <memory>
#include <string>
#include <vector>

#include "uikit/Geometry.h"

namespace uikit {

class Image {
public:
    // Never null; see above for unknown names.
    static std::shared_ptr<Image> named(const std::string& name);
    // Null when the bytes are not a PNG, JPEG or GIF image.
    static std::shared_ptr<Image> fromData(const std::string& bytes, double scale = 1);
    // Null when the file is missing or not an image; named after the file.
    static std::shared_ptr<Image> fromFile(const std::string& path);
    // An image of a given size and name (for images drawn by code).
    static std::shared_ptr<Image> make(const std::string& name, Size size);

    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    int leftCapWidth() const { return leftCap_; }
    int topCapHeight() const { return topCap_; }
    EdgeInsets capInsets() const { return caps_; }
    // The bytes the image was made from ("" for named images).
    const std::string& data() const { return data_; }
    bool fromBytes() const { return fromBytes_; }

    // A copy that stretches between the caps (the right and bottom caps are 1 point).
    std::shared_ptr<Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<Image> resizableImage(EdgeInsets caps) const;
    // The part of the bitmap inside a rectangle of pixels (the screen has 2 per
    // point), as a new image of that many points at scale 1, without caps. It
    // keeps this image's name and the rectangle it was cut by.
    std::shared_ptr<Image> imageInRect(const Rect& pixels) const;
    bool isCut() const { return cut_; }
    // The rectangle of pixels the image was cut by (empty for a whole image).
    const Rect& cutRect() const { return cutRect_; }

    // Manifest. Read lazily from KRM_RESOURCES_DIR/images.json; tests may load
    // another file or add entries. An entry whose width or height is missing, not
    // a number or not above zero, or whose cap is not a number of zero or more, is
    // refused with a warning that names it, and its image stays unknown. Other
    // members of an entry (a note) are ignored.
    static void loadManifest(const std::string& path);
    // Forgets what was loaded or registered: the next look-up reads the bundle's
    // manifest again.
    static void resetManifest();
    static void registerNamed(const std::string& name, Size size, int leftCap = 0, int topCap = 0);
    static bool isInManifest(const std::string& name);
    // The names asked of named() that the manifest lacks, in the order first asked,
    // since the last clear. Each is logged once, when it is first asked for.
    static std::vector<std::string> unknownNames();
    static void clearUnknownNames();
    // How the warning of an unknown name begins.
    static constexpr const char* kUnknownNameWarning = "no image in the manifest named";
    // "Foo@2x.png" -> "Foo".
    static std::string normalizeName(const std::string& name);

    Image() = default;

private:
    std::string name_;
    Size size_;
    double scale_ = 1;
    int leftCap_ = 0;
    int topCap_ = 0;
    EdgeInsets caps_;
    std::string data_;
    bool fromBytes_ = false;
    bool cut_ = false;
    Rect cutRect_;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace uikit
