/*
 * Implements rectangle arithmetic, affine transforms and the text forms of the geometry types.
 * Every edge query goes through minX/minY/maxX/maxY, which order origin and origin plus size, so a
 * rectangle with a negative width or height acts as its standardized form in containment,
 * intersection and union. Transforms act on row vectors: concat applies this first and the
 * argument second. Each result is a new value and nothing is shared between calls.
 */
#include "uikit/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace uikit {

// Origin x 10 with width -4 gives minX 6 and maxX 10.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }

// The test is half-open: in (0,0,10,10) the point (0,0) is inside and (10,5) is not.
bool Rect::contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

// The comparisons include equality, so a rectangle contains itself.
bool Rect::contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

// Rectangles that only share an edge do not intersect, because intersection returns an empty rect
// when the overlap has zero width or height.
bool Rect::intersects(const Rect& r) const {
    return !intersection(r).isEmpty();
}

// (0,0,10,10) with (5,5,10,10) gives (5,5,5,5); with (10,0,5,5) x1 equals x0, so the default rect
// comes back.
Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX());
    double y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX());
    double y1 = std::min(maxY(), r.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// An empty operand is ignored, so a zero-size rect far away does not stretch the union.
Rect Rect::unionWith(const Rect& r) const {
    if (isEmpty()) return r.standardized();
    if (r.isEmpty()) return standardized();
    double x0 = std::min(minX(), r.minX());
    double y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX());
    double y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
Rect Rect::offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
// An inset larger than half the size leaves a negative width or height; the result is not
// standardized.
Rect Rect::insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
}
Rect Rect::inset(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}
// Floors the minimum and ceils the maximum so the result covers the input: (0.5,0.5,1,1) becomes
// (0,0,2,2).
Rect Rect::integral() const {
    Rect s = standardized();
    double x0 = std::floor(s.minX()), y0 = std::floor(s.minY());
    double x1 = std::ceil(s.maxX()), y1 = std::ceil(s.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Transform Transform::makeRotation(double radians) {
    // Quarter turns are exact so that rotated frames stay whole numbers.
    double turns = radians / (std::numbers::pi / 2);
    // Within 1e-9 of a whole number of quarter turns, the count is reduced mod 4 and fixed to
    // 0..3: -pi/2 gives -1, then 3, so cos 0 and sin -1.
    double rounded = std::round(turns);
    if (std::fabs(turns - rounded) < 1e-9) {
        long q = static_cast<long>(rounded) % 4;
        if (q < 0) q += 4;
        static const double cosines[4] = {1, 0, -1, 0};
        static const double sines[4] = {0, 1, 0, -1};
        // With b = sin, the x axis maps to (cos, sin) under the row-vector formula in apply.
        return {cosines[q], sines[q], -sines[q], cosines[q], 0, 0};
    }
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

Transform Transform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
Transform Transform::makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

bool Transform::isIdentity() const { return *this == Transform{}; }

Transform Transform::concat(const Transform& o) const {
    return {a * o.a + b * o.c,       a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d,       tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

// Each helper builds the new step and concats this after it, so the new step acts on the point
// before this transform does.
Transform Transform::rotated(double radians) const { return makeRotation(radians).concat(*this); }
Transform Transform::scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
Transform Transform::translated(double dx, double dy) const { return makeTranslation(dx, dy).concat(*this); }

// Translation 3 gives r.tx = (0*0 - 1*3)/1 = -3; scale 2 gives a and d of 0.5.
Transform Transform::inverted() const {
    double det = a * d - b * c;
    if (std::fabs(det) < 1e-12) return *this;
    Transform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Point Transform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
// Translation is ignored and signs follow the rotation: a quarter turn maps (4,2) to (-2,4).
Size Transform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect Transform::apply(const Rect& r) const {
    return mapRect(r, [this](Point p) { return apply(p); });
}

// All four corners are mapped because a rotation can carry any corner to an extreme.
Rect mapRect(const Rect& r, const std::function<Point(Point)>& map) {
    Point p[4] = {map(Point{r.minX(), r.minY()}), map(Point{r.maxX(), r.minY()}), map(Point{r.minX(), r.maxY()}),
                  map(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Prints six decimals and strips trailing zeros and then the dot: 12.5 gives "12.5" and 12 gives
// "12". Values under 5e-7 become 0 first.
std::string formatNumber(double v) {
    if (std::fabs(v) < 5e-7) v = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string toString(Point p) { return "(" + formatNumber(p.x) + "," + formatNumber(p.y) + ")"; }
std::string toString(Size s) { return "(" + formatNumber(s.width) + "," + formatNumber(s.height) + ")"; }
std::string toString(const Rect& r) {
    return "(" + formatNumber(r.x()) + "," + formatNumber(r.y()) + "," + formatNumber(r.width()) + "," +
           formatNumber(r.height()) + ")";
}
// The fields print in top, left, bottom, right order.
std::string toString(const EdgeInsets& e) {
    return "(" + formatNumber(e.top) + "," + formatNumber(e.left) + "," + formatNumber(e.bottom) + "," +
           formatNumber(e.right) + ")";
}

}  // namespace uikit
