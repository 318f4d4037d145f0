/*
 * Keeps a tree in which each node owns its children through unique_ptr and points back to its
 * parent with a raw pointer. Row, path and label eligibility are worked out from these links on
 * demand, so adding a node leaves no stored position to update.
 */
#include "models/mapmodels/LabelNode.h"

#include <algorithm>

namespace kelda {

LabelNode::LabelNode(const QString& name, const QString& description, LabelNode* parent)
    : m_name(name), m_description(description), m_parent(parent) {}

// The child keeps the parent its constructor was given, so that must be this node, or row() and
// code() follow the wrong branch.
LabelNode* LabelNode::appendChild(std::unique_ptr<LabelNode> child) {
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

LabelNode* LabelNode::child(int row) const {
    if (row < 0 || row >= childCount()) {
        return nullptr;
    }
    return m_children[static_cast<size_t>(row)].get();
}

int LabelNode::childCount() const {
    return static_cast<int>(m_children.size());
}

int LabelNode::row() const {
    if (m_parent == nullptr) {
        return 0;
    }
    const auto& siblings = m_parent->m_children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const std::unique_ptr<LabelNode>& n) { return n.get() == this; });
    return static_cast<int>(it - siblings.begin());
}

QVariant LabelNode::data(int column) const {
    switch (column) {
    case 0:
        return m_name;
    case 1:
        return m_description;
    default:
        return {};
    }
}

QString LabelNode::code() const {
    QString code = m_name;
    // The walk stops below the root, leaving its name out: "b" under top-level "a" gives "a/b".
    for (const LabelNode* node = m_parent; node != nullptr && node->m_parent != nullptr;
         node = node->m_parent) {
        code.prepend(node->m_name + QLatin1Char('/'));
    }
    return code;
}

bool LabelNode::isLabelCandidate() const {
    if (m_parent == nullptr) {
        return false;
    }
    if (m_parent->m_parent != nullptr) {
        return true;
    }
    return m_name == QLatin1String("_unknown");
}

} // namespace kelda
