#pragma once

#include "models/radarinfo/RadarPasswords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace kelda {

// What the console knows about one radar: identity, velocity resolution, the bin geometry of its FPGA
// build and the features its firmware version allows. Filled by the radar managers, read by the radar
// views, saved beside recordings and loaded at playback. Shared by std::shared_ptr; GUI thread only.
class RadarInfo {
public:
    static constexpr int NUM_SLOTS = 4;

    // Bin geometry of one FPGA build.
    struct Waveform {
        float m_dR;
        uint32_t m_zeroRangeBin;
        uint32_t m_maxRangeBin;
        uint32_t m_lowerToneMaskBin;
        uint32_t m_upperToneMaskBin;
        float m_dV;
        uint32_t m_zeroVelocityBin;
        uint32_t m_maxVelocityBin;

        // Range in whole metres to a range bin, clamped to [m_zeroRangeBin, m_maxRangeBin].
        uint32_t rangeToBin(uint32_t range) const;
    };

    // Features that follow from the firmware version.
    struct CapabilityOption {
        bool m_zoneMask = true;
        bool m_zoneMaskHardOption = true;
        bool m_tcmStateOption = false;
        bool m_globalMaskScanOption = false;
        bool m_cbitStatusOption = false;
        bool m_classScoresOption = false;
        bool m_zoneMaskProgramOption = true;
    };

    explicit RadarInfo(bool isOrvel);

    bool parseIdn(const QString& reply);
    bool parseSysParams(const QString& reply);

    int fpgaBuild() const;
    static int fpgaBuildFromConfig(const QString& fpgaVersion);
    static const Waveform& waveformForBuild(int build);
    static void initCapabilityOptions(CapabilityOption& options, const QString& version, bool isOrvel);
    int productModeId() const;

    // Read from the credential folder on first use by this instance; empty when not provisioned.
    QString defaultCommandPassword() const;
    QString outputCommandPassword() const;
    QString sysParamPassword() const;

    void print(int32_t level) const;

    // Writes "<folder>/RadarInfo<suffix>.json" with one entry per slot (empty where a slot has none).
    static bool saveRadarInfoFile(const std::array<std::shared_ptr<RadarInfo>, NUM_SLOTS>& infos,
                                  const QString& folder, const QString& suffix);
    // Fills this instance from the entry of radarIdx; a file that is not usable changes nothing.
    bool loadRadarInfoFile(const QString& path, uint32_t radarIdx);

    QString m_idn;
    QString m_sysParams;
    QString m_productMode;
    QString m_serialNumber;
    QString m_hpsVersion;
    QString m_fpgaVersion;
    QString m_fpgaId;
    float m_dV;
    uint32_t m_nVelocities;
    QString m_mac;
    bool m_productionMode;
    bool m_accelCalibrated;
    Waveform m_waveform;
    CapabilityOption m_capabilityOption;

private:
    const RadarPasswords& passwords() const;
    void printLines(int32_t level, const QString& text) const;

    mutable std::optional<RadarPasswords> m_passwords;
};

} // namespace kelda
