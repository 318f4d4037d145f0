#pragma once

#include <QMetaType>
#include <QScxmlEvent>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace kelda {

// Texts that travel in events and are compared as texts. Plain character constants, so that
// controllers built during static initialisation can use them whatever the order of the units.
inline constexpr const char* NULL_EVENT = "(NullEvent)";
inline constexpr const char* UNSPECIFIED = "(Unspecified)";

inline constexpr const char* STATUS_SUCCESS = "SUCCESS";
inline constexpr const char* STATUS_FAIL = "FAIL";
inline constexpr const char* STATUS_IND = "IND";
inline constexpr const char* STATUS_PROGRESS = "PROGRESS";

inline constexpr const char* REASON_NONE = "NONE";
inline constexpr const char* REASON_STATE = "STATE";
inline constexpr const char* REASON_TIMEOUT = "TIMEOUT";
inline constexpr const char* REASON_NETWORK = "NETWORK";
inline constexpr const char* REASON_UNSUPPORTED = "UNSUPPORTED";
inline constexpr const char* REASON_FILE = "FILE";
inline constexpr const char* REASON_CONFIG = "CONFIG";
inline constexpr const char* REASON_HARDWARE = "HARDWARE";
inline constexpr const char* REASON_PARAMETER = "PARAMETER";
inline constexpr const char* REASON_CALLBACK = "CALLBACK";
inline constexpr const char* REASON_API = "API";
inline constexpr const char* REASON_WAIT = "WAIT";

// The key under which an event in flight sits in the data map of its chart event.
inline constexpr const char* EVENT_DATA_KEY = "event";

namespace detail {

// One meta-type id per event class, registered on first use from whichever thread gets there first:
// the meta-type registry hands out the same id for the same name, so a race only registers twice.
template <typename T> int eventMetaTypeId() {
    static std::atomic<int> s_id{0};
    int id = s_id.load(std::memory_order_acquire);
    if (id == 0) {
        id = qRegisterMetaType<T>(T::staticMetaTypeName());
        s_id.store(id, std::memory_order_release);
    }
    return id;
}

void logDecodeFailure(const QScxmlEvent& event, const QString& defaultName);

} // namespace detail

// The uniform parts of an event class, placed inside the class body. The meta-type name is
// "kelda::<Class>"; the macro leaves the class body in public access.
#define KELDA_EVENT_CLASS(Class) KELDA_EVENT_CLASS_NAMED(Class, "kelda::" #Class)

// The same for a class nested in a data model: registered as "kelda::<Outer>::<Class>".
#define KELDA_NESTED_EVENT_CLASS(Outer, Class) KELDA_EVENT_CLASS_NAMED(Class, "kelda::" #Outer "::" #Class)

#define KELDA_EVENT_CLASS_NAMED(Class, QualifiedName)                                                        \
public:                                                                                                      \
    using SelfType = Class;                                                                                  \
    static constexpr const char* staticMetaTypeName() {                                                      \
        return QualifiedName;                                                                                \
    }                                                                                                        \
    ~Class() override = default;                                                                             \
    QVariant ToVariant() const override {                                                                    \
        return QVariant(::kelda::detail::eventMetaTypeId<Class>(), this);                                    \
    }

// Base of every event: its name, addressing and sequence number. Events travel by value.
class Event {
public:
    using SelfType = Event;
    static constexpr const char* staticMetaTypeName() { return "kelda::Event"; }

    Event(const QString& name = NULL_EVENT, const QString& receiver = UNSPECIFIED)
        : m_name(name), m_receiver(receiver) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    // A variant of the object's own class, holding a copy of the whole object.
    virtual QVariant ToVariant() const { return QVariant(detail::eventMetaTypeId<Event>(), this); }

    // Decodes the event that a chart is handling as T. Only an event of exactly class T decodes;
    // anything else gives the default T after an ERROR line. A script that acts on the fields (a slot
    // index, a row) passes `ok` and acts only when it reads true: the default is no real request.
    template <typename T> static T FromVariant(const QScxmlEvent& event, bool* ok = nullptr);

    // The meta-type id of an event class, registering the class on first use.
    template <typename T> static int metaTypeId() {
        static_assert(std::is_same<typename T::SelfType, T>::value,
                      "event class lacks KELDA_EVENT_CLASS in its body");
        return detail::eventMetaTypeId<T>();
    }

    const QString& getName() const { return m_name; }
    const QString& getReceiver() const { return m_receiver; }
    const QString& getSender() const { return m_sender; }
    uint32_t getSeq() const { return m_seq; }

    void setReceiver(const QString& receiver) { m_receiver = receiver; }
    void setSender(const QString& sender) { m_sender = sender; }
    void setSeq(uint32_t seq) { m_seq = seq; }

private:
    QString m_name;
    QString m_receiver;
    QString m_sender = UNSPECIFIED;
    uint32_t m_seq = 0;
};

template <typename T> T Event::FromVariant(const QScxmlEvent& event, bool* ok) {
    const int id = metaTypeId<T>();
    const QVariant data = event.data();
    if (data.userType() == QMetaType::QVariantMap) {
        // No conversions between event classes exist: only the exact class passes.
        const QVariant entry = data.toMap().value(QLatin1String(EVENT_DATA_KEY));
        if (entry.userType() == id) {
            if (ok) {
                *ok = true;
            }
            return *static_cast<const T*>(entry.constData());
        }
    }
    if (ok) {
        *ok = false;
    }
    T fallback;
    detail::logDecodeFailure(event, fallback.getName());
    return fallback;
}

} // namespace kelda
