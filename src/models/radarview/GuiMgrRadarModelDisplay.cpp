// How the radar view follows configuration changes and the operator's display switches.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrUpdateInd.h"
#include "models/radarinfo/RadarInfo.h"

#include <limits>

namespace kelda {

// Turns one configuration indication into the narrower chart events raised by compareConfig. The
// indication supplies the old configuration, while the new one is read from the Config singleton,
// so the singleton must already hold the new values when this runs. With no old configuration
// there is nothing to compare: the problem is logged and no event is raised.
void GuiMgrRadarModel::onConfigUpdate() {
    traceEvent("ConfigMgrUpdateInd");
    const ConfigMgrUpdateInd ind = Event::FromVariant<ConfigMgrUpdateInd>(scxmlEvent());
    if (!ind.getOldConfig()) {
        Log::getInstance().print(ERROR, UI, "%s: ConfigMgrUpdateInd[%d] without a configuration",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
        return;
    }
    const Config current(*Config::getInstance());
    compareConfig(*ind.getOldConfig(), current);
}

// Raises an event per group of settings that differs; equal configurations raise nothing. The
// display settings are compared before the slot check, so they are reported even when this view's
// slot is missing from one of the two configurations.
void GuiMgrRadarModel::compareConfig(const Config& before, const Config& after) {
    const ClassifierConfig& classesBefore = before.display.classifier;
    const ClassifierConfig& classesAfter = after.display.classifier;
    if (before.display.trackTailSec != after.display.trackTailSec) {
        m_ctrl->raise(QStringLiteral("GuiTrackTrailSecUpdated"));
    }
    if (classesBefore.classDeclarationThreshold != classesAfter.classDeclarationThreshold) {
        m_ctrl->raise(QStringLiteral("GuiClassDeclarationThresholdUpdated"));
    }
    if (classesBefore.classSelectionMask != classesAfter.classSelectionMask) {
        m_ctrl->raise(QStringLiteral("GuiClassSelectionMaskUpdated"));
    }

    const int slot = int(m_instanceNo);
    // With slot 2, going from two radars to three gives hadSlot false and hasSlot true, which logs
    // a warning and returns. If both lists are too short the return is silent. Past this check,
    // at(slot) is within range in both lists.
    const bool hadSlot = slot < before.radars.size();
    const bool hasSlot = slot < after.radars.size();
    if (!hadSlot || !hasSlot) {
        // A slot that appears or disappears has nothing to compare; a radar the view never had is not
        // programmed from here.
        if (hadSlot != hasSlot) {
            Log::getInstance().print(WARN, UI, "%s: ConfigMgrUpdateInd[%d] changes the number of radars",
                                     getId().toLocal8Bit().constData(), slot);
        }
        return;
    }
    const RadarConfig& radarBefore = before.radars.at(slot);
    const RadarConfig& radarAfter = after.radars.at(slot);

    if (!(radarBefore.zoneMasks == radarAfter.zoneMasks)) {
        GuiZoneMaskUpdated e(slot);
        m_ctrl->raise(e, true);
    }

    const bool physicalEqual = radarBefore.physical == radarAfter.physical;
    const bool fovEqual = radarBefore.fov == radarAfter.fov;
    const bool channelEqual = radarBefore.channel == radarAfter.channel;
    const bool labelChanged = radarBefore.general.label != radarAfter.general.label;
    const bool modeChanged = radarBefore.general.operationMode != radarAfter.general.operationMode;
    // A new label or physical placement raises the field-of-view event alone. A changed fov or
    // operation mode raises RadarSettingsUpdated as well, after it. For example, a radar that is
    // only renamed gives one event, and a new mode gives two.
    if (modeChanged || !(physicalEqual && fovEqual) || labelChanged) {
        GuiRadarFovSettingsUpdated e(slot);
        m_ctrl->raise(e, true);
        if (!fovEqual || modeChanged) {
            RadarSettingsUpdated settings(slot);
            m_ctrl->raise(settings, true);
        }
    }
    if (!channelEqual) {
        RadarChannelUpdated e(slot);
        m_ctrl->raise(e, true);
    }
}

void GuiMgrRadarModel::reloadTrackTrail() {
    // The configured seconds come from a file: keep the milliseconds within range.
    const uint32_t sec = Config::getInstance()->display.trackTailSec;
    // The limit is 2147483647 / 1000 = 2147483 seconds, and 2147483 * 1000 = 2147483000 still fits
    // in int32_t. A configured 3000000 is cut to that limit; without the cut the multiplication
    // would overflow.
    constexpr uint32_t maxSec = uint32_t(std::numeric_limits<int32_t>::max() / 1000);
    m_trackTrailMs = int32_t(qMin(sec, maxSec)) * 1000;
}

void GuiMgrRadarModel::reloadClassDeclarationThreshold() {
    m_classDeclarationThreshold =
        int32_t(Config::getInstance()->display.classifier.classDeclarationThreshold);
}

void GuiMgrRadarModel::reloadClassSelectionMask() {
    m_classSelectionMask = Config::getInstance()->display.classifier.classSelectionMask;
}

void GuiMgrRadarModel::reloadDisplaySettings() {
    reloadTrackTrail();
    reloadClassDeclarationThreshold();
    reloadClassSelectionMask();
}

void GuiMgrRadarModel::onAimAssistSwitchConnected() {
    // The flag goes through toggle before it is tested, so the branch acts on the new state.
    toggle(m_aimAssistSelected);
    if (m_aimAssistSelected) {
        updateAimAssist();
    } else {
        hideAimAssist();
    }
}

void GuiMgrRadarModel::onZoneMaskSwitchShown() {
    toggle(m_zoneMaskSelected);
    if (m_zoneMaskSelected) {
        showZoneMasks();
    } else {
        hideZoneMasks();
    }
}

void GuiMgrRadarModel::onShowFovSwitchShown() {
    toggle(m_showFovSelected);
    emit guiDisplayFov(m_showFovSelected);
}

void GuiMgrRadarModel::onZoneMaskUpdated() {
    if (m_zoneMaskSelected) {
        showZoneMasks();
    }
}

void GuiMgrRadarModel::onDrawZoneMask() {
    debugEvent("GuiDrawZoneMaskInd");
    onZoneMaskUpdated();
}

// Redraws what depends on the radar's placement. updateFov must run before the zone masks and the
// aim line, because it refreshes m_radarPlacement and m_radarHeading, which transformZoneMask and
// updateAimAssist fall back on when no kinematic placement is known.
void GuiMgrRadarModel::onFovSettingsUpdated() {
    emit guiClearFov();
    updateFov();
    if (m_zoneMaskSelected) {
        hideZoneMasks();
        showZoneMasks();
    }
    // Hiding needs no check of the switch: updateAimAssist returns early when aim assist is off,
    // so the line then stays hidden.
    hideAimAssist();
    updateAimAssist();
}

void GuiMgrRadarModel::hideZoneMasks() {
    emit guiCalculateZoneMask(false);
}

void GuiMgrRadarModel::showZoneMasks() {
    // Without radar information the masks are requested anyway; the request is dropped only when
    // the information is there and denies the zone mask capability.
    if (m_radarInfo && !m_radarInfo->m_capabilityOption.m_zoneMask) {
        return;
    }
    emit guiCalculateZoneMask(true);
}

void GuiMgrRadarModel::hideAimAssist() {
    emit guiDisplayAimAssist(false, QVariantList());
}

} // namespace kelda
