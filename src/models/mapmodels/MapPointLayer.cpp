#include "models/mapmodels/MapPointLayer.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QGeoCoordinate>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelda {

namespace {

constexpr double PI = 3.14159265358979323846;
// Beyond this latitude Web Mercator runs off to infinity; the map clamps there too.
constexpr double MAX_MERCATOR_LATITUDE = 85.05112878;

const QString TAIL_GLYPH = QStringLiteral("\u25CF");
const QString DETECTION_GLYPH = QStringLiteral("\u00D7");
constexpr qreal DETECTION_POINT_SIZE = 10;
constexpr size_t MAX_STALE_RANGES = 32;
// Room around a point for the largest mark drawn on it.
constexpr double MARGIN = 16;

double mercatorX(double longitude) {
    return (longitude + 180.0) / 360.0;
}

double mercatorY(double latitude) {
    const double lat = std::clamp(latitude, -MAX_MERCATOR_LATITUDE, MAX_MERCATOR_LATITUDE) * PI / 180.0;
    return 0.5 - std::log(std::tan(PI / 4 + lat / 2)) / (2 * PI);
}

// The role of that name in the model, -1 when it has none.
int role(const QAbstractItemModel& model, const char* name) {
    const QHash<int, QByteArray> roles = model.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name) {
            return it.key();
        }
    }
    return -1;
}

const char* modelProperty(MapPointLayer::Kind kind) {
    switch (kind) {
    case MapPointLayer::TailDots:
        return "trackModel";
    case MapPointLayer::Detections:
        return "detModel";
    case MapPointLayer::Measurements:
        return "measModel";
    }
    return "";
}

// Wraps a mercator x difference into -0.5 to 0.5, the short way round the world.
double wrapped(double dx) {
    return dx - std::round(dx);
}

} // namespace

MapPointLayer::MapPointLayer(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Only the in-use rows of the slots are painted; every pixel of the layer between them stays clear.
    setFillColor(Qt::transparent);
}

double MapPointLayer::velocityHue(int nVelocities, double dv, double v) {
    if (!(dv > 0) || nVelocities <= 0) {
        return 300.0 / 360.0;
    }
    const double maxV = (nVelocities / 2.0 - 0.5) * dv;
    const double minV = -(nVelocities / 2.0 + 0.5) * dv;
    const double scaled = std::floor((maxV - v) / (maxV - minV) * 360.0);
    if (!std::isfinite(scaled)) {
        return 300.0 / 360.0;
    }
    double deg = std::fmod(300.0 + scaled, 360.0);
    if (deg < 0) {
        deg += 360.0;
    }
    return deg / 360.0;
}

double MapPointLayer::measurementDiameter(double rcs) {
    return (std::clamp(rcs, -20.0, 30.0) + 20.0) / 50.0 * (12.0 - 5.0) + 5.0;
}

QColor MapPointLayer::classColor(const QVariantList& palette, int code) {
    if (palette.isEmpty()) {
        return QColor(Qt::white);
    }
    return palette.at(std::clamp(code, 0, static_cast<int>(palette.size()) - 1)).value<QColor>();
}

void MapPointLayer::setMap(QQuickItem* map) {
    if (map == m_map) {
        return;
    }
    for (const QMetaObject::Connection& c : m_mapConnections) {
        disconnect(c);
    }
    m_mapConnections.clear();
    m_map = map;
    placePoints();
    if (map) {
        // Whatever moves the map's view moves the points.
        const int slot = metaObject()->indexOfMethod("placePoints()");
        for (const char* name :
             {"center", "zoomLevel", "bearing", "tilt", "fieldOfView", "width", "height", "mapReady"}) {
            const int index = map->metaObject()->indexOfProperty(name);
            if (index >= 0 && map->metaObject()->property(index).hasNotifySignal()) {
                m_mapConnections.push_back(connect(map, map->metaObject()->property(index).notifySignal(),
                                                   this, metaObject()->method(slot)));
            }
        }
    }
    emit mapChanged();
}

void MapPointLayer::setKind(Kind kind) {
    if (kind == m_kind) {
        return;
    }
    m_kind = kind;
    connectSlots();
    emit kindChanged();
}

void MapPointLayer::setRadarModels(const QVariantList& models) {
    m_radarModels = models;
    connectSlots();
    emit radarModelsChanged();
}

void MapPointLayer::setClassPalette(const QVariantList& palette) {
    m_classPalette = palette;
    m_glyphs.clear();
    update();
    emit classPaletteChanged();
}

void MapPointLayer::setDotPointSize(qreal size) {
    if (qFuzzyCompare(size, m_dotPointSize)) {
        return;
    }
    m_dotPointSize = size;
    m_glyphs.clear();
    update();
    emit dotPointSizeChanged();
}

void MapPointLayer::disconnectSlots() {
    for (Slot& slot : m_slots) {
        for (const QMetaObject::Connection& c : slot.connections) {
            disconnect(c);
        }
    }
    m_slots.clear();
}

void MapPointLayer::connectSlots() {
    disconnectSlots();
    m_slots.resize(static_cast<size_t>(m_radarModels.size()));
    for (int i = 0; i < m_radarModels.size(); ++i) {
        Slot& slot = m_slots[static_cast<size_t>(i)];
        QObject* radarModel = m_radarModels.at(i).value<QObject*>();
        slot.radarModel = radarModel;
        if (!radarModel) {
            continue;
        }
        slot.model =
            qobject_cast<QAbstractItemModel*>(radarModel->property(modelProperty(m_kind)).value<QObject*>());
        if (!slot.model) {
            continue;
        }
        QAbstractItemModel& model = *slot.model;
        slot.latitudeRole = role(model, "latitude");
        slot.longitudeRole = role(model, "longitude");
        slot.inUseRole = role(model, "isInUse");
        slot.valueRole = role(model, m_kind == TailDots ? "trackClass" : "vradial");
        slot.rcsRole = role(model, "rcs");
        slot.nDetectionsRole = role(model, "nDetections");
        // The layer reads only rows that changed since it last painted.
        slot.connections.push_back(connect(&model, &QAbstractItemModel::dataChanged, this,
                                           [this, i](const QModelIndex& first, const QModelIndex& last) {
                                               markStale(m_slots[static_cast<size_t>(i)], first.row(),
                                                         last.row());
                                           }));
        const auto allStale = [this, i] {
            m_slots[static_cast<size_t>(i)].allStale = true;
            placePoints();
        };
        slot.connections.push_back(connect(&model, &QAbstractItemModel::modelReset, this, allStale));
        slot.connections.push_back(connect(&model, &QAbstractItemModel::layoutChanged, this, allStale));
        slot.connections.push_back(connect(&model, &QAbstractItemModel::rowsInserted, this, allStale));
        slot.connections.push_back(connect(&model, &QAbstractItemModel::rowsRemoved, this, allStale));
        // The velocity scale colours detections and measurements.
        const int updateSlot = metaObject()->indexOfMethod("update()");
        for (const char* name : {"nVelocities", "dv"}) {
            const int index = radarModel->metaObject()->indexOfProperty(name);
            if (index >= 0 && radarModel->metaObject()->property(index).hasNotifySignal()) {
                slot.connections.push_back(connect(radarModel,
                                                   radarModel->metaObject()->property(index).notifySignal(),
                                                   this, metaObject()->method(updateSlot)));
            }
        }
    }
    placePoints();
}

void MapPointLayer::markStale(Slot& slot, int first, int last) {
    // Changed rows are read when the layer next places its points; past a few ranges it reads the
    // whole model anyway.
    if (slot.staleRows.size() >= MAX_STALE_RANGES) {
        slot.staleRows.clear();
        slot.allStale = true;
    }
    if (!slot.allStale) {
        slot.staleRows.emplace_back(first, last);
    }
    placePoints();
}

void MapPointLayer::readRow(Slot& slot, int row) {
    const QModelIndex index = slot.model->index(row, 0);
    Point& p = slot.points[static_cast<size_t>(row)];
    p.inUse = slot.model->data(index, slot.inUseRole).toBool();
    if (!p.inUse) {
        return;
    }
    p.x = mercatorX(slot.model->data(index, slot.longitudeRole).toDouble());
    p.y = mercatorY(slot.model->data(index, slot.latitudeRole).toDouble());
    p.value = slot.model->data(index, slot.valueRole).toFloat();
    if (m_kind == Measurements) {
        p.rcs = slot.model->data(index, slot.rcsRole).toFloat();
        p.severalDetections = slot.model->data(index, slot.nDetectionsRole).toUInt() > 1;
    }
}

void MapPointLayer::refresh(Slot& slot) {
    if (!slot.model) {
        slot.points.clear();
        return;
    }
    const int rows = slot.model->rowCount();
    if (slot.allStale || static_cast<int>(slot.points.size()) != rows) {
        slot.points.assign(static_cast<size_t>(rows), Point{});
        for (int row = 0; row < rows; ++row) {
            readRow(slot, row);
        }
    } else {
        for (const auto& [first, last] : slot.staleRows) {
            for (int row = std::max(0, first); row <= std::min(last, rows - 1); ++row) {
                readRow(slot, row);
            }
        }
    }
    slot.allStale = false;
    slot.staleRows.clear();
}

bool MapPointLayer::updateProjection() {
    m_projection.valid = false;
    if (!m_map || m_map->width() <= 0 || m_map->height() <= 0) {
        return false;
    }
    // Three points of the view, taken back to coordinates, fix the map's (flat, untilted) transform
    // exactly: Web Mercator coordinates go to the screen by a rotation, scale and shift. They lie close
    // round the view's centre: the map never shows less than a whole world across its width or height,
    // so a quarter of the view spans at most a quarter of a world and the short way round between them
    // is the right one, while the view's corners, zoomed out, lie half a world or more apart, or beyond
    // the poles.
    const double w = m_map->width();
    const double h = m_map->height();
    const double d = std::max(1.0, std::min(w, h) / 4);
    const QPointF centre(w / 2, h / 2);
    const QPointF triangle[3] = {centre, centre + QPointF(d, 0), centre + QPointF(0, d)};
    double mx[3];
    double my[3];
    for (int i = 0; i < 3; ++i) {
        QGeoCoordinate c;
        if (!QMetaObject::invokeMethod(m_map, "toCoordinate", Qt::DirectConnection,
                                       Q_RETURN_ARG(QGeoCoordinate, c), Q_ARG(QPointF, triangle[i]),
                                       Q_ARG(bool, false)) ||
            !c.isValid()) {
            return false;
        }
        mx[i] = mercatorX(c.longitude());
        my[i] = mercatorY(c.latitude());
    }
    const double ux = wrapped(mx[1] - mx[0]);
    const double uy = my[1] - my[0];
    const double vx = wrapped(mx[2] - mx[0]);
    const double vy = my[2] - my[0];
    const double det = ux * vy - uy * vx;
    if (!(std::abs(det) > 0)) {
        return false;
    }
    // A mercator offset m from the centre is m = (x / d) u + (y / d) v for a pixel offset x, y.
    m_projection.x0 = mx[0];
    m_projection.y0 = my[0];
    m_projection.px = centre.x();
    m_projection.py = centre.y();
    m_projection.ax = vy / det * d;
    m_projection.bx = -vx / det * d;
    m_projection.ay = -uy / det * d;
    m_projection.by = ux / det * d;
    m_projection.valid = true;
    return true;
}

void MapPointLayer::placePoints() {
    polish();
}

void MapPointLayer::updatePolish() {
    for (Slot& slot : m_slots) {
        refresh(slot);
    }
    // The item covers just the points in view, so that a layer with few points, or none, costs the
    // scene graph a small texture, or none, instead of one as large as the map.
    QRectF covered;
    if (updateProjection()) {
        const QRectF view =
            QRectF(0, 0, m_map->width(), m_map->height()).adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
        for (Slot& slot : m_slots) {
            for (Point& p : slot.points) {
                p.shown = p.inUse && view.contains(p.at = project(p));
                if (p.shown) {
                    covered |= QRectF(p.at, QSizeF(0, 0)).adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
                }
            }
        }
    }
    const QRect placed = covered.toAlignedRect();
    m_origin = placed.topLeft();
    QQuickItem* parent = parentItem();
    setPosition(parent && m_map ? parent->mapFromItem(m_map, m_origin) : QPointF(m_origin));
    setSize(placed.size());
    update();
}

QPointF MapPointLayer::project(const Point& p) const {
    const Projection& t = m_projection;
    // Points go round the world the short way from the centre of the view, as the map puts its items.
    const double dx = wrapped(p.x - t.x0);
    const double dy = p.y - t.y0;
    return {t.px + t.ax * dx + t.bx * dy, t.py + t.ay * dx + t.by * dy};
}

const QImage& MapPointLayer::glyph(const QColor& color, bool bold, qreal devicePixelRatio) {
    const QString key = QStringLiteral("%1/%2/%3").arg(color.rgba()).arg(bold ? 1 : 0).arg(devicePixelRatio);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end()) {
        return *it;
    }
    // Drawn as a text item would draw the character, in the application's font, centred on its point.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(m_kind == TailDots ? m_dotPointSize : DETECTION_POINT_SIZE);
    font.setBold(bold);
    const QString& text = m_kind == TailDots ? TAIL_GLYPH : DETECTION_GLYPH;
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    QImage image((size * devicePixelRatio).toSize().expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.end();
    return *m_glyphs.insert(key, image);
}

void MapPointLayer::paint(QPainter* painter) {
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->setRenderHint(QPainter::Antialiasing, m_kind == Measurements);
    painter->setPen(Qt::NoPen);
    for (size_t s = 0; s < m_slots.size(); ++s) {
        const Slot& slot = m_slots[s];
        int nVelocities = 0;
        double dv = 0;
        if (m_kind != TailDots && slot.radarModel) {
            nVelocities = slot.radarModel->property("nVelocities").toInt();
            dv = slot.radarModel->property("dv").toDouble();
        }
        for (const Point& p : slot.points) {
            if (!p.shown) {
                continue;
            }
            const QPointF at = p.at - m_origin;
            switch (m_kind) {
            case TailDots: {
                const QImage& image =
                    glyph(classColor(m_classPalette, static_cast<int>(p.value)), s != 0, dpr);
                const QSizeF size = QSizeF(image.size()) / dpr;
                painter->drawImage(at - QPointF(size.width() / 2, size.height() / 2), image);
                break;
            }
            case Detections: {
                const QImage& image =
                    glyph(QColor::fromHsvF(velocityHue(nVelocities, dv, p.value), 1, 1, 1), true, dpr);
                const QSizeF size = QSizeF(image.size()) / dpr;
                painter->drawImage(at - QPointF(size.width() / 2, size.height() / 2), image);
                break;
            }
            case Measurements: {
                // Several detections behind a point draw it saturated, a single one pale.
                const double m = p.severalDetections ? 1 : 0;
                painter->setBrush(QColor::fromHsvF(velocityHue(nVelocities, dv, p.value), 0.65 + 0.35 * m,
                                                   0.65 + 0.35 * m, 0.35 + 0.5 * m));
                const double d = measurementDiameter(p.rcs);
                painter->drawEllipse(at, d / 2, d / 2);
                break;
            }
            }
        }
    }
}

} // namespace kelda
