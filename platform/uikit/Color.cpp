/*
 * Builds pattern colours and compares and prints colours; equality allows a small tolerance per
 * component and compares pattern images by pointer.
 */
#include "uikit/Color.h"

#include <cmath>

#include "uikit/Geometry.h"
#include "uikit/Image.h"

namespace uikit {

Color Color::withPatternImage(std::shared_ptr<Image> image) {
    // A pattern colour carries alpha 1 under its image.
    Color c = rgba(0, 0, 0, 1);
    c.patternImage = std::move(image);
    return c;
}

bool Color::operator==(const Color& o) const {
    auto near = [](double x, double y) { return std::fabs(x - y) < 1e-6; };
    return near(red, o.red) && near(green, o.green) && near(blue, o.blue) && near(alpha, o.alpha) &&
           patternImage == o.patternImage;
}

std::string Color::describe() const {
    if (patternImage) return "pattern(" + patternImage->name() + ")";
    // Components are scaled to 0-255 and rounded, so 0.5 gives 127.5, printed as 128.
    auto c = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    return "rgba(" + c(red) + "," + c(green) + "," + c(blue) + "," + formatNumber(alpha) + ")";
}

}  // namespace uikit
