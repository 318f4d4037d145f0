#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QVariantList>

#include <array>

namespace kelda {

using Vec3f = std::array<float, 3>;
using Mat3f = std::array<float, 9>; // by rows
using Quatf = std::array<float, 4>; // w, x, y, z

// WGS-84 position of an earth-centred, earth-fixed point. A zero or not finite point has no position:
// the result is then invalid, never a coordinate of NaNs.
QGeoCoordinate ecefToGeoCoordinate(double x, double y, double z);
// The same in the precision of the radar's own placement.
QGeoCoordinate ecefToGeoCoordinate(float x, float y, float z);

// Radar frame: x along the boresight, y up.
Vec3f azElRangeToVector(float azimuthDeg, float elevationDeg, float range);
Mat3f buildRadarRotation(float headingDeg, float pitchDeg, float rollDeg);
Vec3f rotate(const Mat3f& m, const Vec3f& v);
Vec3f rotate(const Quatf& q, const Vec3f& v);

// A radar placed by its configured position and attitude.
struct ConfiguredPlacement {
    QGeoCoordinate position;
    Mat3f rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};

    QGeoCoordinate toCoordinate(const Vec3f& v, float range) const;
    // P(azimuth, range) of the horizontal outlines.
    QGeoCoordinate atAzimuth(float azimuthDeg, float range) const;
    // The outline of an azimuth sector between two ranges, `stepDeg` apart along the arcs.
    QList<QGeoCoordinate> sweepOutline(int az0, int az1, int stepDeg, float r1, float r2) const;
    // Rings `spacing` metres apart inside the sector, as one serpentine polyline.
    QList<QGeoCoordinate> rangeRings(int spacing, int az0, int az1, int minRange, int maxRange) const;
};

// A radar placed by its own kinematics: ECEF position and body attitude.
struct KinematicPlacement {
    Vec3f position{};
    Quatf orientation{1, 0, 0, 0};

    bool isKnown() const;
    // The radar-frame vector v placed through the body axes (z, y, x).
    QGeoCoordinate toCoordinate(const Vec3f& v) const;
    QList<QGeoCoordinate> arcCoordinates(int from, int to, float range, int step) const;
    QList<QGeoCoordinate> arcOutline(int az0, int az1, float r1, float r2) const;
    QList<QGeoCoordinate> rangeRings(int spacing, int az0, int az1, int minRange, int maxRange) const;
    double heading() const;
};

QVariantList toLatLonList(const QList<QGeoCoordinate>& coords);

} // namespace kelda
