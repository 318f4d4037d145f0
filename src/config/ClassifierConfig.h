#pragma once

#include <QJsonObject>

#include <cstdint>

namespace kelda {

// How targets are classified and which classes are shown.
struct ClassifierConfig {
    uint32_t classDeclarationThreshold = 0;
    uint32_t classSelectionMask = 0;

    void setDefaults();
    bool fromJson(const QJsonObject& o);
    void toJson(QJsonObject& o) const;
    void print(int indent) const;
    bool operator==(const ClassifierConfig& other) const;
};

} // namespace kelda
