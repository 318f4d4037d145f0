#pragma once

#include "common/IPktReader.h"
#include "common/Timestamp.h"
#include "events/Event.h"
#include "events/GuiEvents.h"
#include "events/GuiStatusEvents.h"
#include "events/StatusEvent.h"
#include "models/mapmodels/ZoneData.h"
#include "models/radarinfo/InsData.h"

#include <QGeoCoordinate>
#include <QScxmlEvent>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <ostream>
#include <type_traits>

namespace kelda::test {

// The chart event as the broker and the controller build it.
inline QScxmlEvent chartEvent(const Event& e) {
    QScxmlEvent ev;
    ev.setName(e.getName());
    ev.setData(QVariantMap{{QStringLiteral("event"), e.ToVariant()}});
    return ev;
}

// A buffer reader whose only use here is its address.
template <typename T> class FakeReader : public IPktReader<T> {
public:
    void read(uint32_t, const typename IPktReader<T>::ReadCallback&) override {}
};

// Declared without a body, so PacketOf of anything but an IPktReader fails to compile instead of
// giving a wrong packet type.
template <typename R> struct PacketOfReader;
template <typename T> struct PacketOfReader<IPktReader<T>> { using type = T; };
template <typename R> using PacketOf = typename PacketOfReader<R>::type;

template <typename T> IPktReader<T>* fakeReader() {
    // One static object per packet type: repeated calls give the same address, so two samples of a
    // class agree on their readers. Callers must not delete it.
    static FakeReader<T> reader;
    return &reader;
}

// A shared pointer to a record these tests never look into (and whose type need not be complete):
// events only pass it on, so its identity and its owners are all that matter.
template <typename T> std::shared_ptr<T> standIn() {
    // The aliasing constructor shares the owner's count but exposes a T pointer, so no deleter for
    // T is needed. The pointer must not be dereferenced, as no T lives there.
    auto owner = std::make_shared<std::max_align_t>();
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(owner.get()));
}

template <typename T> struct IsSharedPtr : std::false_type {};
template <typename T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Every field as text, so that whole events compare and print in one assertion.
template <typename V> QString text(const V& v) {
    if constexpr (std::is_same_v<V, QString>) {
        return QLatin1Char('"') + v + QLatin1Char('"');
    } else if constexpr (std::is_same_v<V, bool>) {
        // Tested ahead of the integral branch, since bool is an integral type too and would print
        // as 1 or 0.
        return v ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_floating_point_v<V>) {
        // Seventeen significant digits tell any two different doubles apart. A NaN prints as text
        // and so equals itself here, which it would not as a number.
        return QString::number(double(v), 'g', 17);
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        return QString::number(qint64(v));
    } else if constexpr (std::is_pointer_v<V>) {
        return QStringLiteral("@%1").arg(quintptr(v), 0, 16);
    } else if constexpr (IsSharedPtr<V>::value) {
        // Prints the address held, so two pointers match when they share the object, not when
        // their contents are alike.
        return text(v.get());
    } else if constexpr (std::is_same_v<V, Timestamp>) {
        return QStringLiteral("%1d+%2ms").arg(v.getDays()).arg(v.getMsOfDay());
    } else if constexpr (std::is_same_v<V, QGeoCoordinate>) {
        return QStringLiteral("(%1, %2, %3)")
            .arg(text(v.latitude()), text(v.longitude()), text(v.altitude()));
    } else if constexpr (std::is_same_v<V, InsData>) {
        return QStringList{text(v.latitude), text(v.longitude), text(v.altitude),
                           text(v.yaw),      text(v.pitch),     text(v.roll)}
            .join(QLatin1Char('/'));
    } else {
        // Depends on V, so it fires just for a field type that no branch handles. A member added
        // to ZoneData must be added to this list by hand, or its loss goes unnoticed.
        static_assert(std::is_same_v<V, ZoneData>, "no text form for this field type");
        return QStringList{text(v.name),
                           text(v.azMin),
                           text(v.azMax),
                           text(v.elMin),
                           text(v.elMax),
                           text(v.rangeMin),
                           text(v.rangeMax),
                           text(v.velocityMinFloat),
                           text(v.velocityMaxFloat),
                           text(v.rcsMin),
                           text(v.rcsMax),
                           text(v.maskIndex),
                           text(v.radarIndex),
                           text(v.currentlySelected),
                           text(v.enabled),
                           text(v.maskType),
                           text(v.alerted)}
            .join(QLatin1Char('/'));
    }
}

// A braced list is evaluated left to right, so the texts keep the order of the arguments.
template <typename... V> QStringList fields(const V&... v) {
    return QStringList{text(v)...};
}

// An event in text: the fields of its bases, then its own.
struct Described {
    QStringList base;
    QStringList payload;
    bool operator==(const Described& o) const { return base == o.base && payload == o.payload; }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Described.
inline void PrintTo(const Described& d, std::ostream* os) {
    *os << "{" << d.base.join(QStringLiteral(", ")).toStdString() << " | "
        << d.payload.join(QStringLiteral(", ")).toStdString() << "}";
}

inline QStringList describeBase(const Event& e) {
    // Four entries for a plain event; the casts below look at the runtime type and append 3 for a
    // status and 1 for an index.
    QStringList base = fields(e.getName(), e.getReceiver(), e.getSender(), e.getSeq());
    if (const auto* s = dynamic_cast<const StatusEvent*>(&e)) {
        base += fields(s->getStatus(), s->getReason(), s->getOrigin());
    }
    if (const auto* g = dynamic_cast<const GuiEvents*>(&e)) {
        base += fields(g->getIndex());
    }
    if (const auto* g = dynamic_cast<const GuiStatusEvents*>(&e)) {
        base += fields(g->getIndex());
    }
    return base;
}

} // namespace kelda::test
