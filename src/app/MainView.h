#pragma once

class QQmlApplicationEngine;
class QUrl;

namespace kelda {

// Loads the main view into `engine`. A view that yields no window leaves the operator no way to close
// the program, so it is ended at once with a CRIT line and a non-zero exit code.
void loadMainView(QQmlApplicationEngine& engine, const QUrl& url);

} // namespace kelda
