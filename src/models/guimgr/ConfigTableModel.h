#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <array>

namespace kelda {

class Config;
class GuiMgrModel;

// The radar table page of the settings window: one column per radar slot, one row per radar setting of
// the GUI manager's staging configuration. It keeps no configuration of its own: every read goes through
// the owner's staging copy and every edit back to the owner as text. GUI thread only.
class ConfigTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class CellType { TextField = 0, CheckBox = 1, Button = 2, Dropdown = 3 };
    Q_ENUM(CellType)
    enum class RadarState { Disconnected = 0, Connected = 1, Scanning = 2, SettingsError = 3, Playback = 4 };
    Q_ENUM(RadarState)
    enum class ImuGpsState {
        Available = 0,
        Waiting = 1,
        Unavailable = 2,
        NoStatus = 3,
        RadarDisconnected = 4
    };
    Q_ENUM(ImuGpsState)
    enum class Validator {
        None = 0,
        Label = 1,
        IpAddress = 2,
        Latitude = 3,
        Longitude = 4,
        Altitude = 5,
        OrvAltitude = 6,
        Heading = 7,
        PitchRoll = 8,
        AzDegree = 9,
        ElDegree = 10,
        Range = 11
    };
    Q_ENUM(Validator)

    static constexpr int ROWS = 31;
    static constexpr int COLUMNS = 4;

    // The QML type registration needs a default constructor; such an instance has no owner.
    explicit ConfigTableModel(GuiMgrModel* owner = nullptr);

    // Registers the type for QML ("ConfigTableModel" 1.0) and its pointer for property values.
    static void registerTypes();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariant headerData(int section, Qt::Orientation orientation) const;
    Q_INVOKABLE bool hasToolTip(int section) const;
    Q_INVOKABLE QVariant toolTipText(int row, int column) const;
    Q_INVOKABLE kelda::ConfigTableModel::CellType rowType(int row) const;
    Q_INVOKABLE QStringList getOptions(int row, int column) const;
    Q_INVOKABLE QColor rowColor(int row) const;
    Q_INVOKABLE bool cellEnabled(int row, int column) const;
    Q_INVOKABLE void onTextInput(int row, int column, const QString& text);
    Q_INVOKABLE void onCheckboxClicked(int row, int column, bool state);
    Q_INVOKABLE void onButtonClicked(int row, int column);
    Q_INVOKABLE void onDropdownSelected(int row, int column, int index);
    Q_INVOKABLE kelda::ConfigTableModel::Validator rowValidator(int row, int column) const;
    Q_INVOKABLE void setRadarState(kelda::ConfigTableModel::RadarState state);
    Q_INVOKABLE void setImuState(int radarIdx, kelda::ConfigTableModel::ImuGpsState state);
    Q_INVOKABLE void setEnableGps(int radarIdx, kelda::ConfigTableModel::ImuGpsState state);

    // Makes the views re-read every cell.
    void refresh();

    RadarState radarState() const { return m_radarState; }

private:
    const Config* staging() const;
    bool cellEnabledByRow(const Config& cfg, int row, int column) const;

    GuiMgrModel* m_guiMgrModel;
    std::array<ImuGpsState, COLUMNS> m_imuState;
    std::array<ImuGpsState, COLUMNS> m_gpsState;
    RadarState m_radarState = RadarState::Disconnected;
};

} // namespace kelda
