#pragma once

#include <QAbstractItemModel>

namespace kelda {

// Whether `index` names a cell of `model`. Views and testers ask with invalid and foreign indexes too; those
// read as nothing, without the warning that QAbstractItemModel::checkIndex would log.
inline bool isIndexOf(const QAbstractItemModel& model, const QModelIndex& index) {
    return index.isValid() && index.model() == &model &&
           model.hasIndex(index.row(), index.column(), index.parent());
}

} // namespace kelda
