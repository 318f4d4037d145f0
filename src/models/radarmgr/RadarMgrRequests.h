#pragma once

#include "common/Log.h"
#include "controllers/Controller.h"
#include "events/Event.h"
#include "events/StatusEvent.h"

#include <QScxmlEvent>
#include <QString>

// What the files of the arlink radar manager share: taking the request a chart serves, answering
// it, and reading the radar's replies.

namespace kelda {

inline const QString GUI_MGR = QStringLiteral("GuiMgr");

// The request the chart is serving, logged as it is taken.
template <typename Req> Req takeReq(const QScxmlEvent& event, const QString& self) {
    Req req = Event::FromVariant<Req>(event);
    Log::getInstance().logEvent(TRACE, RADAR, self, req);
    return req;
}

// Takes the request the chart is serving and answers it at once.
template <typename Req, typename Rsp>
void answerReq(Controller* ctrl, const QScxmlEvent& event, const QString& self, Rsp rsp) {
    Req req = takeReq<Req>(event, self);
    ctrl->send(rsp, req);
}

inline bool isSuccess(const StatusEvent& e) {
    return e.getStatus() == QLatin1String(STATUS_SUCCESS);
}

} // namespace kelda
