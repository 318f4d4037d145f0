#pragma once

#include "common/EventQueue.h"
#include "events/Event.h"
#include "events/StatusEvent.h"

#include <QScxmlEvent>

#include <memory>

namespace kelda {

// The typed side of one kind of manager's lifecycle: its init and reset requests and responses and
// the failure event its InitFail transition reads. The lifecycle models work on these through this
// interface, so that one model serves every manager and a group can address its managers' kind.
class LifecycleEvents {
public:
    virtual ~LifecycleEvents() = default;

    virtual Event decodeInitReq(const QScxmlEvent& e) const = 0;
    virtual Event decodeResetReq(const QScxmlEvent& e) const = 0;
    virtual StatusEvent decodeInitRsp(const QScxmlEvent& e) const = 0;
    virtual StatusEvent decodeResetRsp(const QScxmlEvent& e) const = 0;
    virtual StatusEvent decodeInitFail(const QScxmlEvent& e) const = 0;

    virtual std::unique_ptr<Event> makeInitReq() const = 0;
    virtual std::unique_ptr<Event> makeResetReq() const = 0;
    virtual std::unique_ptr<StatusEvent> makeInitRsp(const QString& status, const QString& reason,
                                                     const QString& origin) const = 0;
    virtual std::unique_ptr<StatusEvent> makeResetRsp(const QString& status, const QString& reason,
                                                      const QString& origin) const = 0;

    // Holds the current reset request back in its own class, so that it is raised again as itself.
    virtual bool deferResetReq(EventQueue& queue, const QScxmlEvent& e) const = 0;
};

template <typename InitReq, typename InitRsp, typename ResetReq, typename ResetRsp, typename InitFail>
class LifecycleEventsOf final : public LifecycleEvents {
public:
    Event decodeInitReq(const QScxmlEvent& e) const override { return Event::FromVariant<InitReq>(e); }
    Event decodeResetReq(const QScxmlEvent& e) const override { return Event::FromVariant<ResetReq>(e); }
    StatusEvent decodeInitRsp(const QScxmlEvent& e) const override { return Event::FromVariant<InitRsp>(e); }
    StatusEvent decodeResetRsp(const QScxmlEvent& e) const override {
        return Event::FromVariant<ResetRsp>(e);
    }
    StatusEvent decodeInitFail(const QScxmlEvent& e) const override {
        return Event::FromVariant<InitFail>(e);
    }

    std::unique_ptr<Event> makeInitReq() const override { return std::make_unique<InitReq>(); }
    std::unique_ptr<Event> makeResetReq() const override { return std::make_unique<ResetReq>(); }
    std::unique_ptr<StatusEvent> makeInitRsp(const QString& status, const QString& reason,
                                             const QString& origin) const override {
        return std::make_unique<InitRsp>(status, reason, origin);
    }
    std::unique_ptr<StatusEvent> makeResetRsp(const QString& status, const QString& reason,
                                              const QString& origin) const override {
        return std::make_unique<ResetRsp>(status, reason, origin);
    }

    bool deferResetReq(EventQueue& queue, const QScxmlEvent& e) const override {
        return queue.pushEvent<ResetReq>(e);
    }
};

} // namespace kelda
