#include "models/maptracks/MapModelTypes.h"

#include "models/mapmodels/MapPointLayer.h"
#include "models/mapmodels/PolygonCoordsModel.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"

#include <QtQml>

namespace kelda {

void registerMapModelTypes() {
    // A tail model is made only together with its radar's metadata model, so QML cannot create one.
    qmlRegisterUncreatableType<TrackModel>("Lumetra", 1, 0, "TrackModel",
                                           QStringLiteral("Provided by the radar view models"));
    qmlRegisterType<TrackMetaDataModel>("Lumetra", 1, 0, "TrackMetaDataModel");
    qRegisterMetaType<TrackModel*>("TrackModel*");
    qRegisterMetaType<TrackMetaDataModel*>("TrackMetaDataModel*");
    qmlRegisterType<MapPointLayer>("Lumetra", 1, 0, "MapPointLayer");
    qmlRegisterType<ZoneMaskModel>("CorvZoneMask", 1, 0, "ZoneMaskModel");
    qRegisterMetaType<PolygonCoordsModel*>("PolygonCoordsModel*");
}

} // namespace kelda
