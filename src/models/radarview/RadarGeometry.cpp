/*
 * Places radar measurements and sector outlines on the map along two separate paths.
 * ConfiguredPlacement turns a radar-frame vector with a matrix, then steps from its configured
 * coordinate by ground distance, bearing and height. KinematicPlacement turns the vector with a
 * quaternion straight into earth-centred axes, adds its ECEF position and converts the sum to
 * latitude and longitude. Angles come in as degrees, and toLatLonList flattens finished outlines.
 * Nothing here keeps state between calls, so a result depends on the arguments and the placement's
 * own fields.
 */
#include "models/radarview/RadarGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelda {

namespace {
constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_B = 6356752.31424518;
// WGS84_A squared minus WGS84_B squared, in square metres; the three constants have to change
// together.
constexpr double WGS84_A2_MINUS_B2 = 272331606107.54688;
constexpr double DEG_PER_RAD = 57.29577951308232;
constexpr float PI_F = 3.14159265f;
// A map scale far finer than the field of view would draw millions of points: rings stop here.
constexpr int MAX_RINGS = 1000;

// Three Newton steps on 2 sin(beta - beta0) - k sin(2 beta) = 0, whose root is the reduced
// latitude of the ellipsoid point nearest to the given one. There is no convergence test, so the
// result relies on a starting angle close to the root.
double newtonBeta(double beta, double beta0, double k) {
    for (int i = 0; i < 3; ++i) {
        const double g = 2.0 * std::sin(beta - beta0) - k * std::sin(2.0 * beta);
        const double dg = 2.0 * (std::cos(beta - beta0) - k * std::cos(2.0 * beta));
        beta -= g / dg;
    }
    return beta;
}

// Zero is refused only when all three are exactly zero; a point on an axis, such as (6378137, 0,
// 0), is a real position.
bool hasPosition(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && (x != 0.0 || y != 0.0 || z != 0.0);
}

double bearingTo(const QGeoCoordinate& from, const QGeoCoordinate& to) {
    return from.azimuthTo(to);
}
} // namespace

// Works in the meridian plane, with p the distance from the earth's axis and z the height above
// the equator. For (6378137, 0, 0), p equals WGS84_A, every angle comes out 0 and so does h.
QGeoCoordinate ecefToGeoCoordinate(double x, double y, double z) {
    if (!hasPosition(x, y, z)) {
        return QGeoCoordinate();
    }
    const double p = std::sqrt(x * x + y * y);
    const double beta0 = std::atan2(WGS84_B * z, WGS84_A * p);
    const double f = std::sqrt((WGS84_A * p) * (WGS84_A * p) + (WGS84_B * z) * (WGS84_B * z));
    // f is zero only at the earth's centre, which the check above has already turned away.
    const double k = WGS84_A2_MINUS_B2 / f;
    const double beta = newtonBeta(std::atan2(WGS84_A * z, WGS84_B * p), beta0, k);
    // Converts the reduced latitude to the geodetic one that maps use.
    const double phi = std::atan2(WGS84_A * std::tan(beta), WGS84_B);
    const double lambda = std::atan2(y, x);
    // The offset from the ellipsoid point at beta, projected on the surface normal. Unlike p /
    // cos(phi), this form also holds at the poles, where cos(phi) vanishes.
    const double h =
        (z - WGS84_B * std::sin(beta)) * std::sin(phi) + (p - WGS84_A * std::cos(beta)) * std::cos(phi);
    return QGeoCoordinate(phi * DEG_PER_RAD, lambda * DEG_PER_RAD, h);
}

// Follows the double version step by step but narrows the intermediate values to float; only the
// Newton steps and the height sum run in double. Near the earth's surface neighbouring floats are
// 0.5 m apart, so finer detail is lost before it gets here.
QGeoCoordinate ecefToGeoCoordinate(float x, float y, float z) {
    if (!hasPosition(double(x), double(y), double(z))) {
        return QGeoCoordinate();
    }
    const float p = float(std::sqrt(double(x) * double(x) + double(y) * double(y)));
    const float bz = float(WGS84_B * double(z));
    const float ap = float(WGS84_A * double(p));
    const float beta0 = std::atan2(bz, ap);
    const double f = std::sqrt(double(ap) * double(ap) + double(bz) * double(bz));
    const float k = float(WGS84_A2_MINUS_B2 / f);
    const float start = std::atan2(float(WGS84_A * double(z)), float(WGS84_B * double(p)));
    const double beta = newtonBeta(double(start), double(beta0), double(k));
    const float arg = float(WGS84_A * std::tan(beta));
    const float phi = std::atan2(arg, float(WGS84_B));
    const float lambda = std::atan2(y, x);
    const double h = (double(z) - WGS84_B * std::sin(beta)) * std::sin(double(phi)) +
                     (double(p) - WGS84_A * std::cos(beta)) * std::cos(double(phi));
    return QGeoCoordinate(double(float(double(phi) * DEG_PER_RAD)),
                          double(float(double(lambda) * DEG_PER_RAD)), double(float(h)));
}

// Positive azimuth turns from x towards z: azimuth 90, elevation 0, range 100 gives about (0, 0,
// 100).
Vec3f azElRangeToVector(float azimuthDeg, float elevationDeg, float range) {
    const float a = azimuthDeg / 180.0f * PI_F;
    const float e = elevationDeg / 180.0f * PI_F;
    return {range * std::cos(a) * std::cos(e), range * std::sin(e), range * std::sin(a) * std::cos(e)};
}

// The product applies roll about x first, then pitch about z, then heading about y; another order
// gives another attitude. Heading 90 alone takes the boresight (1, 0, 0) to (0, 0, -1), which
// ConfiguredPlacement::toCoordinate reads as bearing +90, east.
Mat3f buildRadarRotation(float headingDeg, float pitchDeg, float rollDeg) {
    const float t = headingDeg / 57.29578f;
    const float p = pitchDeg / 57.29578f;
    const float r = rollDeg / 57.29578f;
    const Mat3f ry{std::cos(t), 0, std::sin(t), 0, 1, 0, -std::sin(t), 0, std::cos(t)};
    const Mat3f rz{std::cos(p), -std::sin(p), 0, std::sin(p), std::cos(p), 0, 0, 0, 1};
    const Mat3f rx{1, 0, 0, 0, std::cos(r), -std::sin(r), 0, std::sin(r), std::cos(r)};
    auto mul = [](const Mat3f& a, const Mat3f& b) {
        Mat3f c{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                float s = 0.0f;
                for (int k = 0; k < 3; ++k) {
                    s += a[size_t(3 * i + k)] * b[size_t(3 * k + j)];
                }
                c[size_t(3 * i + j)] = s;
            }
        }
        return c;
    };
    return mul(mul(ry, rz), rx);
}

Vec3f rotate(const Mat3f& m, const Vec3f& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Vec3f rotate(const Quatf& q, const Vec3f& v) {
    // q v q* for a unit quaternion, written as v + 2w(u x v) + 2u x (u x v).
    const float w = q[0];
    // The scalar part comes first in Quatf, while OrvKinematicsFields holds it last, so those
    // values need reordering before they are used here.
    const Vec3f u{q[1], q[2], q[3]};
    auto cross = [](const Vec3f& a, const Vec3f& b) {
        return Vec3f{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    const Vec3f uv = cross(u, v);
    const Vec3f uuv = cross(u, uv);
    return {v[0] + 2.0f * (w * uv[0] + uuv[0]), v[1] + 2.0f * (w * uv[1] + uuv[1]),
            v[2] + 2.0f * (w * uv[2] + uuv[2])};
}

// `range` has to be the length of v, because the height over the range gives the elevation and
// from it the ground distance.
QGeoCoordinate ConfiguredPlacement::toCoordinate(const Vec3f& v, float range) const {
    if (range == 0.0f) {
        return position;
    }
    const Vec3f r = rotate(rotation, v);
    const float e = std::asin(r[1] / range);
    float d = range * std::cos(e);
    // Rounding can push r[1] / range just past 1 for a point straight overhead; asin then gives
    // NaN, and the ground distance is taken as 0.
    if (std::isnan(d)) {
        d = 0.0f;
    }
    // The sign flips because positive azimuth runs anticlockwise seen from above: unrotated,
    // azimuth 90 lies at bearing -90, west.
    const double bearing = -double(std::atan2(r[2], r[0])) * DEG_PER_RAD;
    if (!position.isValid()) {
        return position;
    }
    return position.atDistanceAndAzimuth(double(d), bearing, double(r[1]));
}

QGeoCoordinate ConfiguredPlacement::atAzimuth(float azimuthDeg, float range) const {
    const float a = azimuthDeg * 3.1415927f / 180.0f;
    return toCoordinate({range * std::cos(a), 0.0f, range * std::sin(a)}, range);
}

// Runs down the r1 arc from az1 to az0, then back up the r2 arc, stopping before az1 because the
// first point already holds that corner. From -10 to 10 in steps of 5 this gives 1 + 5 + 1 + 3 =
// 10 points.
QList<QGeoCoordinate> ConfiguredPlacement::sweepOutline(int az0, int az1, int stepDeg, float r1,
                                                        float r2) const {
    // A sector of no width is opened by a degree each way, so 30 to 30 is drawn as 29 to 31.
    if (az0 == az1) {
        --az0;
        ++az1;
    }
    QList<QGeoCoordinate> out;
    if (stepDeg <= 0) {
        return out;
    }
    out << atAzimuth(float(az1), r2);
    for (int a = az1; a >= az0; a -= stepDeg) {
        out << atAzimuth(float(a), r1);
    }
    out << atAzimuth(float(az0), r2);
    for (int a = az0 + stepDeg; a < az1; a += stepDeg) {
        out << atAzimuth(float(a), r2);
    }
    return out;
}

QList<QGeoCoordinate> ConfiguredPlacement::rangeRings(int spacing, int az0, int az1, int minRange,
                                                      int maxRange) const {
    QList<QGeoCoordinate> out;
    if (spacing <= 0 || !position.isValid()) {
        return out;
    }
    if (az0 == az1) {
        --az0;
        ++az1;
    }
    const QGeoCoordinate first = atAzimuth(float(az1), float(minRange));
    out << first;
    const double b1 = bearingTo(position, first);
    const double b0 = bearingTo(position, atAzimuth(float(az0), float(maxRange)));
    // Rings end at the ground distance the boresight reaches, not at the slant range: pitched up
    // 60 degrees, a maxRange of 1000 m leaves a limit of about 500 m.
    const double limit = position.distanceTo(toCoordinate({float(maxRange), 0.0f, 0.0f}, float(maxRange)));
    // Clockwise angle from b1 to b0, brought into 0 to 360 because fmod keeps the sign. With b1 =
    // 315 and b0 = 45, -270 becomes 90.
    const double sweep = std::fmod(std::fmod(b0 - b1, 360.0) + 360.0, 360.0);
    // The first multiple of spacing beyond minRange: spacing 500 gives 1500 for a minRange of 1200
    // and also of 1000.
    int64_t r = int64_t(spacing) * (minRange / spacing + 1);
    for (int ring = 0; ring < MAX_RINGS && double(r) < limit; ++ring, r += spacing) {
        QList<QGeoCoordinate> arc;
        for (double off = 0.0; off <= sweep; off += 6.0) {
            arc << position.atDistanceAndAzimuth(double(r), std::fmod(b1 + off, 360.0), 0.0);
        }
        // Ends the arc exactly on the sector edge, which the 6 degree steps miss unless they
        // divide the sweep.
        arc << position.atDistanceAndAzimuth(double(r), b0, 0.0);
        // Every second ring runs backwards, so the line hops to the next ring along one edge
        // instead of cutting across the sector.
        if (ring % 2 == 1) {
            std::reverse(arc.begin(), arc.end());
        }
        out << arc;
    }
    return out;
}

// A NaN component also counts as unknown, since the comparison is then false. The conversions
// below do not ask this themselves.
bool KinematicPlacement::isKnown() const {
    return position[0] * position[0] + position[1] * position[1] + position[2] * position[2] > 0.0f;
}

QGeoCoordinate KinematicPlacement::toCoordinate(const Vec3f& v) const {
    const Vec3f b = rotate(orientation, Vec3f{v[2], v[1], v[0]});
    return ecefToGeoCoordinate(position[0] + b[0], position[1] + b[1], position[2] + b[2]);
}

QList<QGeoCoordinate> KinematicPlacement::arcCoordinates(int from, int to, float range, int step) const {
    QList<QGeoCoordinate> out;
    if (step <= 0) {
        return out;
    }
    const int s = from > to ? -step : step;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    // Rounds the number of steps up, so that clamping puts the last point exactly on `to`. From 0
    // to 20 by 6 gives 25 / 6 + 1 = 5 points: 0, 6, 12, 18 and 24 cut to 20. Equal ends give one
    // point.
    const int64_t n = std::max<int64_t>(1, (int64_t(to) - from + s + (s > 0 ? -1 : 1)) / s + 1);
    for (int64_t i = 0; i < n; ++i) {
        const int angle = int(std::clamp<int64_t>(from + i * s, lo, hi));
        const float alpha = float(angle) * 0.017453292f;
        // Already in the body order z, y, x that toCoordinate produces by swapping.
        const Vec3f b = rotate(orientation, Vec3f{range * std::sin(alpha), 0.0f, range * std::cos(alpha)});
        out << ecefToGeoCoordinate(position[0] + b[0], position[1] + b[1], position[2] + b[2]);
    }
    return out;
}

// The inner arc runs back from az1 and the outer one forward from az0, so the joined points go
// once round the sector.
QList<QGeoCoordinate> KinematicPlacement::arcOutline(int az0, int az1, float r1, float r2) const {
    if (az0 == az1) {
        --az0;
        ++az1;
    }
    return arcCoordinates(az1, az0, r1, 6) + arcCoordinates(az0, az1, r2, 6);
}

QList<QGeoCoordinate> KinematicPlacement::rangeRings(int spacing, int az0, int az1, int minRange,
                                                     int maxRange) const {
    QList<QGeoCoordinate> out;
    if (spacing <= 0) {
        return out;
    }
    if (az0 == az1) {
        --az0;
        ++az1;
    }
    int64_t r = int64_t(spacing) * (minRange / spacing + 1);
    // Here r is compared with the slant range itself, and a ring exactly at maxRange is left out.
    for (int ring = 0; ring < MAX_RINGS && r < maxRange; ++ring, r += spacing) {
        out << (ring % 2 == 0 ? arcCoordinates(az1, az0, float(r), 6)
                              : arcCoordinates(az0, az1, float(r), 6));
    }
    return out;
}

// Bearing to a point 10 km along the boresight; over a short baseline the half-metre float steps
// would swing the result.
double KinematicPlacement::heading() const {
    const QGeoCoordinate here = ecefToGeoCoordinate(position[0], position[1], position[2]);
    return here.azimuthTo(toCoordinate({10000.0f, 0.0f, 0.0f}));
}

// Point i sits at 2i (latitude) and 2i + 1 (longitude); altitude is dropped.
QVariantList toLatLonList(const QList<QGeoCoordinate>& coords) {
    QVariantList out;
    out.reserve(coords.size() * 2);
    for (const QGeoCoordinate& c : coords) {
        out << c.latitude() << c.longitude();
    }
    return out;
}

} // namespace kelda
