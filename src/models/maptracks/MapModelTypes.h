#pragma once

namespace kelda {

// Makes the map models' types known to QML: the modules "Lumetra" (track models) and "CorvZoneMask"
// (zone masks), whose enumerations the views read, and the model pointer types the views receive.
// Called once at start-up, before the QML engine loads a view.
void registerMapModelTypes();

} // namespace kelda
