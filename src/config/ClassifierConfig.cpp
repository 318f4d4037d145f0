/*
 * Holds the declaration threshold and the class mask, fills them with defaults or from JSON, and
 * writes, prints and compares them.
 */
#include "config/ClassifierConfig.h"

#include "config/ConfigDump.h"
#include "config/ConfigJson.h"

namespace kelda {

using namespace cfgjson;

// The mask 0x1FF sets bits 0 to 8: nine bits, eight for the classes and one for undeclared tracks.
void ClassifierConfig::setDefaults() {
    classDeclarationThreshold = 95;
    // The eight track classes and the undeclared tracks.
    classSelectionMask = 0x1FF;
}

bool ClassifierConfig::fromJson(const QJsonObject& o) {
    // Both keys are mandatory, and a refusal comes before either member changes.
    if (!requireAll(o, {{"classDeclarationThreshold", JSON_NUMBER}, {"classSelectionMask", JSON_STRING}}))
        return false;
    classDeclarationThreshold = readInteger<uint32_t>(o, "classDeclarationThreshold");
    classSelectionMask = readMask(o, "classSelectionMask");
    return true;
}

void ClassifierConfig::toJson(QJsonObject& o) const {
    o.insert("classDeclarationThreshold", int32Value(classDeclarationThreshold));
    o.insert("classSelectionMask", maskText(classSelectionMask));
}

void ClassifierConfig::print(int indent) const {
    constexpr int w = 27;
    cfgdump::field(indent, "classDeclarationThreshold", w, classDeclarationThreshold);
    cfgdump::field(indent, "classSelectionMask", w, classSelectionMask);
}

// Compares field by field, so a new member must be added here or a change to it goes unnoticed.
bool ClassifierConfig::operator==(const ClassifierConfig& other) const {
    return classDeclarationThreshold == other.classDeclarationThreshold &&
           classSelectionMask == other.classSelectionMask;
}

} // namespace kelda
