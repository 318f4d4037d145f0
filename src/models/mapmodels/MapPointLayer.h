#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantList>

#include <utility>
#include <vector>

class QAbstractItemModel;

namespace kelda {

// One dense layer of the map (tail dots, detection marks or measurement dots) of all four radar slots,
// painted by this one item from the slots' point models. The models keep a fixed number of rows of which
// few are in use at a time; a map item per row cost memory and start-up time for rows that show nothing.
// Points are placed with the coordinate transform of `map`, the overlay map the item lies in, so they
// move with the map like map items do; the item sizes itself to the points in view.
class MapPointLayer : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    // The radar view models of the slots, in slot order; a null entry is a slot without a model.
    Q_PROPERTY(QVariantList radarModels READ radarModels WRITE setRadarModels NOTIFY radarModelsChanged)
    // The class colours; the last is that of undeclared tracks.
    Q_PROPERTY(QVariantList classPalette READ classPalette WRITE setClassPalette NOTIFY classPaletteChanged)
    Q_PROPERTY(qreal dotPointSize READ dotPointSize WRITE setDotPointSize NOTIFY dotPointSizeChanged)

public:
    enum Kind { TailDots, Detections, Measurements };
    Q_ENUM(Kind)

    explicit MapPointLayer(QQuickItem* parent = nullptr);

    QQuickItem* map() const { return m_map; }
    void setMap(QQuickItem* map);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QVariantList radarModels() const { return m_radarModels; }
    void setRadarModels(const QVariantList& models);
    QVariantList classPalette() const { return m_classPalette; }
    void setClassPalette(const QVariantList& palette);
    qreal dotPointSize() const { return m_dotPointSize; }
    void setDotPointSize(qreal size);

    void paint(QPainter* painter) override;

    // Hue (0 to 1) of a radial velocity on a radar's velocity scale: both ends magenta, green in the middle.
    static double velocityHue(int nVelocities, double dv, double v);
    // Diameter in pixels of a measurement dot of the given radar cross-section.
    static double measurementDiameter(double rcs);
    // Colour of a track class code from the palette: codes past its end take its last entry.
    static QColor classColor(const QVariantList& palette, int code);

signals:
    void mapChanged();
    void kindChanged();
    void radarModelsChanged();
    void classPaletteChanged();
    void dotPointSizeChanged();

protected:
    void updatePolish() override;

private slots:
    // Places the points again before the next frame: the models or the map's view changed.
    void placePoints();

private:
    // A row as last read from its model, with its position in normalised Web Mercator coordinates.
    struct Point {
        double x = 0;
        double y = 0;
        float value = 0; // class code of a tail dot, radial velocity otherwise
        float rcs = 0;
        bool severalDetections = false;
        bool inUse = false;
        // Where the map puts it, and whether that is in view; set when the layer places its points.
        QPointF at;
        bool shown = false;
    };
    struct Slot {
        QPointer<QAbstractItemModel> model;
        QPointer<QObject> radarModel;
        std::vector<Point> points;
        std::vector<std::pair<int, int>> staleRows;
        bool allStale = true;
        int latitudeRole = -1;
        int longitudeRole = -1;
        int valueRole = -1;
        int rcsRole = -1;
        int nDetectionsRole = -1;
        int inUseRole = -1;
        std::vector<QMetaObject::Connection> connections;
    };
    // Map position of a point = (px, py) + a * (mercator x - x0) + b * (mercator y - y0), where x0, y0
    // is the view's centre and px, py its position in the map.
    struct Projection {
        double x0 = 0;
        double y0 = 0;
        double px = 0;
        double py = 0;
        double ax = 0;
        double bx = 0;
        double ay = 0;
        double by = 0;
        bool valid = false;
    };

    void connectSlots();
    void disconnectSlots();
    void markStale(Slot& slot, int first, int last);
    void refresh(Slot& slot);
    void readRow(Slot& slot, int row);
    bool updateProjection();
    QPointF project(const Point& p) const;
    const QImage& glyph(const QColor& color, bool bold, qreal devicePixelRatio);

    QPointer<QQuickItem> m_map;
    Kind m_kind = TailDots;
    QVariantList m_radarModels;
    QVariantList m_classPalette;
    qreal m_dotPointSize = 4;
    std::vector<Slot> m_slots;
    std::vector<QMetaObject::Connection> m_mapConnections;
    Projection m_projection;
    // Top left of the item in the map's coordinates.
    QPoint m_origin;
    QHash<QString, QImage> m_glyphs;
};

} // namespace kelda
