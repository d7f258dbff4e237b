#pragma once
// Points, sizes, rectangles, edge insets and affine transforms of the view
// layer. Units are points; the screen has 2 pixels per point.

#include <functional>
#include <string>

namespace uikit {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }
    Point center() const { return {midX(), midY()}; }

    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    // A point on the right or bottom edge is outside, as on the phone.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const;  // empty rect at (0,0) when they do not meet
    Rect unionWith(const Rect& r) const;
    Rect standardized() const;  // non-negative width and height
    Rect offsetBy(double dx, double dy) const;
    Rect insetBy(double dx, double dy) const;
    Rect inset(const EdgeInsets& e) const;
    Rect integral() const;

    bool operator==(const Rect&) const = default;
};

// Affine transform [a b 0; c d 0; tx ty 1], applied as x' = a*x + c*y + tx,
// y' = b*x + d*y + ty. Rotations by multiples of a quarter turn are exact.
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform identity() { return {}; }
    static Transform makeRotation(double radians);
    static Transform makeScale(double sx, double sy);
    static Transform makeTranslation(double tx, double ty);

    bool isIdentity() const;
    Transform rotated(double radians) const;  // this then a rotation
    Transform scaled(double sx, double sy) const;
    Transform translated(double dx, double dy) const;
    // this followed by other.
    Transform concat(const Transform& other) const;
    Transform inverted() const;  // the transform itself when not invertible
    Point apply(Point p) const;
    Size apply(Size s) const;        // a*w + c*h, b*w + d*h
    Rect apply(const Rect& r) const; // bounding box of the mapped corners

    bool operator==(const Transform&) const = default;
};

// The bounding box of the rectangle's four corners after map.
Rect mapRect(const Rect& r, const std::function<Point(Point)>& map);

std::string toString(Point p);
std::string toString(Size s);
std::string toString(const Rect& r);
std::string toString(const EdgeInsets& e);
// Shortest text of a number: "12", "12.5".
std::string formatNumber(double v);

}  // namespace uikit
