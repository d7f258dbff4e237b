#pragma once
// An RGBA colour with components from 0 to 1. A pattern colour keeps the
// image it tiles (nothing is drawn; dumps show the image's name).

#include <memory>
#include <string>

namespace uikit {

class Image;

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    std::shared_ptr<Image> patternImage;

    static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a, nullptr}; }
    static Color rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a, nullptr}; }
    static Color withWhite(double level, double a = 1) { return {level, level, level, a, nullptr}; }
    static Color withPatternImage(std::shared_ptr<Image> image);

    static Color clearColor() { return {}; }
    static Color blackColor() { return rgba(0, 0, 0); }
    static Color whiteColor() { return rgba(1, 1, 1); }
    static Color darkGrayColor() { return withWhite(1.0 / 3); }
    static Color lightGrayColor() { return withWhite(2.0 / 3); }
    static Color grayColor() { return withWhite(0.5); }
    static Color redColor() { return rgba(1, 0, 0); }
    static Color greenColor() { return rgba(0, 1, 0); }
    static Color blueColor() { return rgba(0, 0, 1); }
    static Color yellowColor() { return rgba(1, 1, 0); }
    static Color orangeColor() { return rgba(1, 0.5, 0); }

    Color withAlpha(double a) const {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    bool isClear() const { return alpha <= 0 && !patternImage; }
    bool operator==(const Color& o) const;
    // "rgba(112,144,31,1)" with 0-255 components, or "pattern(name)".
    std::string describe() const;
};

}  // namespace uikit
