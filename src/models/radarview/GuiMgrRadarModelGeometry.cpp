// Where the radar view places its radar, its field of view and its zones on the map.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "tavik.h"

#include <cstring>

namespace kelda {

namespace {
// The slot's configuration, or nothing for a slot the configuration does not have.
const RadarConfig* radarConfig(uint32_t slot) {
    // Bound by reference, so the returned pointer leads into the singleton's own list. Use it at
    // once and do not store it, as a change to that list can leave it dangling.
    const auto& radars = Config::getInstance()->radars;
    return int(slot) < radars.size() ? &radars.at(int(slot)) : nullptr;
}
} // namespace

// Converts a point given in the radar's own angles and range to a map coordinate. The kinematic
// placement wins when it is known; otherwise the configured placement is used, which is as recent
// as the last updateFov. The other geometry methods choose in the same way.
QGeoCoordinate GuiMgrRadarModel::atRadarAzElR(float azimuth, float elevation, float range) const {
    const Vec3f v = azElRangeToVector(azimuth, elevation, range);
    const KinematicPlacement kinem = kinematicPlacement();
    return kinem.isKnown() ? kinem.toCoordinate(v) : m_radarPlacement.toCoordinate(v, range);
}

double GuiMgrRadarModel::getHeading() const {
    const KinematicPlacement kinem = kinematicPlacement();
    return kinem.isKnown() ? kinem.heading() : m_radarHeading;
}

// The kinematic placement replaces just the radar's pose: the azimuth and range limits come from
// the configuration in both cases. A slot without configuration gives an empty list.
QVariantList GuiMgrRadarModel::getRangeRings(int scaleValue) const {
    const RadarConfig* cfg = radarConfig(m_instanceNo);
    if (!cfg) {
        return {};
    }
    const RadarFovConfig& fov = cfg->fov;
    const KinematicPlacement kinem = kinematicPlacement();
    return toLatLonList(kinem.isKnown()
                            ? kinem.rangeRings(scaleValue, fov.fovAzMinSearchDegree, fov.fovAzMaxSearchDegree,
                                               fov.minRangeMeter, fov.maxRangeMeter)
                            : m_radarPlacement.rangeRings(scaleValue, fov.fovAzMinSearchDegree,
                                                          fov.fovAzMaxSearchDegree, fov.minRangeMeter,
                                                          fov.maxRangeMeter));
}

QVariantList GuiMgrRadarModel::transformZoneMask(const QVariantList& params) const {
    // Expects two azimuths, then the minimum and maximum range, such as -30, 30, 5, 50. Fewer than
    // four entries give an empty outline and further ones are ignored. An entry that cannot be
    // converted counts as 0.
    if (params.size() < 4) {
        return {};
    }
    const int a0 = params.at(0).toInt();
    const int a1 = params.at(1).toInt();
    const int rMin = params.at(2).toInt();
    const int rMax = params.at(3).toInt();
    const KinematicPlacement kinem = kinematicPlacement();
    return toLatLonList(kinem.isKnown() ? kinem.arcOutline(a0, a1, float(rMin), float(rMax))
                                        : m_radarPlacement.sweepOutline(a0, a1, 1, float(rMin), float(rMax)));
}

// Recomputes the configured placement even while a kinematic one is known, so the fallback is
// current, then sends the outline. Without a configured slot it returns before changing or
// emitting anything.
void GuiMgrRadarModel::updateFov() {
    const RadarConfig* cfg = radarConfig(m_instanceNo);
    if (!cfg) {
        return;
    }
    const RadarPhysicalConfig& phys = cfg->physical;
    m_radarPlacement.position =
        QGeoCoordinate(double(phys.latitude), double(phys.longitude), double(phys.altitudeMeter));
    m_radarPlacement.rotation = buildRadarRotation(phys.headingDegree, phys.pitchDegree, phys.rollDegree);
    // The heading is the map azimuth from the radar to a point one unit along its first axis, so
    // both position and rotation must be set before this line.
    m_radarHeading =
        m_radarPlacement.position.azimuthTo(m_radarPlacement.toCoordinate({1.0f, 0.0f, 0.0f}, 1.0f));
    const RadarFovConfig& fov = cfg->fov;
    const KinematicPlacement kinem = kinematicPlacement();
    const QVariantList outline = toLatLonList(
        kinem.isKnown() ? kinem.arcOutline(fov.fovAzMinSearchDegree, fov.fovAzMaxSearchDegree,
                                           float(fov.maxRangeMeter), float(fov.minRangeMeter))
                        : m_radarPlacement.sweepOutline(fov.fovAzMinSearchDegree, fov.fovAzMaxSearchDegree, 2,
                                                        float(fov.maxRangeMeter), float(fov.minRangeMeter)));
    emit guiConfigureFov(outline);
    // Sent after the outline so that a recomputed field of view follows the operator's switch;
    // with the switch off the outline is configured but not displayed.
    emit guiDisplayFov(m_showFovSelected);
}

void GuiMgrRadarModel::updateAimAssist() {
    if (!m_aimAssistSelected) {
        return;
    }
    const KinematicPlacement kinem = kinematicPlacement();
    const QGeoCoordinate start = kinem.isKnown() ? m_kinemGeoPosition : m_radarPlacement.position;
    // A default-constructed QGeoCoordinate is invalid, so nothing is drawn before a placement has
    // been set.
    if (!start.isValid()) {
        return;
    }
    // The line ends 10000 metres from the radar along its heading; QGeoCoordinate measures
    // distance in metres and azimuth in degrees from north.
    const QGeoCoordinate end = start.atDistanceAndAzimuth(10000.0, getHeading());
    emit guiDisplayAimAssist(true, {start.latitude(), start.longitude(), end.latitude(), end.longitude()});
}

void GuiMgrRadarModel::readKinematicsPackets() {
    // Filled with zeros so that the parsing below has defined bytes even when no reader is held or
    // no packet arrives.
    std::array<uint8_t, OrvKinematicsFields::SIZE> newest{};
    if (m_orvKinemReader.isHeld()) {
        m_orvKinemReader.reader->read(m_orvKinemReader.id, [&newest](const ::kinematics_packet_t& packet) {
            static_assert(sizeof(::kinematics_packet_t) == OrvKinematicsFields::SIZE,
                          "kinematics packet size");
            // Each packet overwrites the one before, so of three waiting packets the third is
            // used. The size assertion keeps this copy within both buffers.
            std::memcpy(newest.data(), &packet, newest.size());
            return true;
        });
    }
    const OrvKinematicsFields k = OrvKinematicsFields::read(ByteView(newest.data(), newest.size()));
    if (k.updateId == 0) {
        return;
    }
    if (!isPlaybackRadarSelected() && !isEngineeringMode()) {
        return;
    }
    const Vec3f position{float(k.positionEcef[0]), float(k.positionEcef[1]), float(k.positionEcef[2])};
    const QGeoCoordinate geo = ecefToGeoCoordinate(position[0], position[1], position[2]);
    // Checked before the members are assigned, so a rejected packet leaves the earlier position
    // and orientation intact.
    if (!geo.isValid()) {
        // No position on earth: the placement the radar had stays.
        Log::getInstance().print(WARN, UI, "%s: Radar[%d] kinematics update %llu without a position",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo),
                                 static_cast<unsigned long long>(k.updateId));
        return;
    }
    Log::getInstance().print(DEBUG, UI, "%s: Radar[%d] received a kinematics update with id(%d)",
                             getId().toLocal8Bit().constData(), int(m_instanceNo), int(k.updateId));
    // The new pose is stored before the redraw below, because updateAimAssist starts its line at
    // m_kinemGeoPosition.
    m_kinemPosition = position;
    m_kinemGeoPosition = geo;
    // The packet stores the quaternion as x, y, z, w, while the member takes w first: 0, 0, 0, 1
    // becomes 1, 0, 0, 0.
    m_kinemOrientation = {k.orientationXyzw[3], k.orientationXyzw[0], k.orientationXyzw[1],
                          k.orientationXyzw[2]};
    emit guiClearFov();
    hideZoneMasks();
    hideAimAssist();
    updateFov();
    showZoneMasks();
    updateAimAssist();
}

} // namespace kelda
