#pragma once

#include "models/mapmodels/LabelNode.h"

#include <QAbstractItemModel>

#include <memory>

namespace kelda {

// The fixed taxonomy of target classes that an engineer picks from to label tracks for classification
// data sets: two columns (name, description) under an invisible root. Read-only after construction.
class LabelModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Roles { NameRole = Qt::UserRole, DescriptionRole, CodeRole, ChildrenRole };

    explicit LabelModel(QObject* parent = nullptr);
    ~LabelModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isLabelCandidate(const QModelIndex& index) const;
    // The taxonomy version that label artifacts record as their class code version.
    const QString& version() const { return m_version; }

    static void buildLabelTree(LabelNode& root);

private:
    LabelNode* nodeOf(const QModelIndex& index) const;

    std::unique_ptr<LabelNode> m_rootItem;
    QString m_version;
};

} // namespace kelda
