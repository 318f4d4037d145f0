#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kelda {

// One class of the target-class tree. A node owns its subclasses.
class LabelNode {
public:
    LabelNode(const QString& name, const QString& description, LabelNode* parent);

    LabelNode(const LabelNode&) = delete;
    LabelNode& operator=(const LabelNode&) = delete;

    // Takes ownership; returns the child.
    LabelNode* appendChild(std::unique_ptr<LabelNode> child);
    LabelNode* child(int row) const;
    int childCount() const;
    // The position among the parent's children; 0 for the root.
    int row() const;
    // Column 0 the name, column 1 the description.
    QVariant data(int column) const;
    LabelNode* parentItem() const { return m_parent; }
    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }
    // The names from the top level down to this node, joined by "/".
    QString code() const;
    // Every class at depth two or more can label a track; of the top level only "_unknown" can.
    bool isLabelCandidate() const;

private:
    QString m_name;
    QString m_description;
    std::vector<std::unique_ptr<LabelNode>> m_children;
    LabelNode* m_parent;
};

} // namespace kelda
