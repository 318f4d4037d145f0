/*
 * Checks a tree model of target classes: its size, the names, codes and descriptions of its nodes,
 * its index and parent rules and its role names. The fixture holds one default-built model under a
 * model tester, and the tests reach nodes by walking a path of names down from the root. The
 * expected numbers and texts are those of the tree the model builds itself, so a change to that
 * tree has to be repeated here.
 */
#include "MapModelsTestSupport.h"

#include "models/mapmodels/LabelModel.h"

#include <functional>

namespace kelda::test {
namespace {

class TargetClasses : public QtWarningsFail {
protected:
    // The index of the node at the path of names from the top level.
    QModelIndex at(std::initializer_list<const char*> path) const {
        // The invalid index stands for the root, so the first name is sought among the top-level
        // entries and an empty path returns the root.
        QModelIndex node;
        for (const char* name : path) {
            QModelIndex found;
            for (int row = 0; row < m_labels.model.rowCount(node); ++row) {
                const QModelIndex child = m_labels.model.index(row, 0, node);
                if (child.data(LabelModel::NameRole).toString() == QLatin1String(name)) {
                    found = child;
                    break;
                }
            }
            // A missing name is reported without ending the walk: node becomes the invalid root,
            // and the next name is sought at the top level. Only the first failure of a path is
            // therefore telling.
            EXPECT_TRUE(found.isValid()) << name;
            node = found;
        }
        return node;
    }

    Tested<LabelModel> m_labels;
};

TEST_F(TargetClasses, TheTreeHas85ClassesUnderSixTopLevelEntries) {
    int nodes = 0;
    // A named std::function captured by reference, since the lambda has to call itself. The count
    // leaves out the root, which is no row of its own.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < m_labels.model.rowCount(parent); ++row) {
            ++nodes;
            walk(m_labels.model.index(row, 0, parent));
        }
    };
    walk(QModelIndex());
    EXPECT_EQ(nodes, 85);

    QStringList top;
    for (int row = 0; row < m_labels.model.rowCount(); ++row) {
        top << m_labels.model.index(row, 0).data(LabelModel::NameRole).toString();
    }
    EXPECT_EQ(top, QStringList({"test", "airborne", "ground", "watercraft", "clutter", "_unknown"}));
    EXPECT_EQ(m_labels.model.rowCount(at({"airborne"})), 6);
    EXPECT_EQ(m_labels.model.rowCount(at({"airborne", "uas", "multirotor", "micro", "phantom4"})), 0);
    EXPECT_EQ(m_labels.model.columnCount(), 2);
    EXPECT_EQ(m_labels.model.version(), QStringLiteral("2.1.0"));
}

TEST_F(TargetClasses, CodesJoinTheNamesFromTheTopAndOnlyNamedClassesCanLabelATrack) {
    struct Case {
        std::initializer_list<const char*> path;
        const char* code;
        bool candidate;
        const char* description;
    };
    const Case cases[] = {
        {{"airborne", "uas", "multirotor", "micro", "phantom4"},
         "airborne/uas/multirotor/micro/phantom4",
         true,
         ""},
        {{"airborne", "bird", "flock", "large_birds"},
         "airborne/bird/flock/large_birds",
         true,
         "wood duck or larger, >~1.1lb (0.5kg), ref"},
        {{"airborne"}, "airborne", false, ""},
        {{"airborne", "uas"}, "airborne/uas", true, "unmanned aircraft"},
        {{"clutter"}, "clutter", false, ""},
        {{"clutter", "sprinklers"}, "clutter/sprinklers", true, ""},
        {{"_unknown"}, "_unknown", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QModelIndex node = at(c.path);
        EXPECT_EQ(node.data(LabelModel::CodeRole).toString(), QString::fromUtf8(c.code));
        EXPECT_EQ(m_labels.model.isLabelCandidate(node), c.candidate);
        // The path gives an index in column 0, so the description is read through the sibling
        // index in column 1 of the same row.
        EXPECT_EQ(
            m_labels.model.index(node.row(), 1, node.parent()).data(LabelModel::DescriptionRole).toString(),
            QString::fromUtf8(c.description));
    }
    EXPECT_FALSE(m_labels.model.isLabelCandidate(QModelIndex()));
    EXPECT_FALSE(QModelIndex().data(LabelModel::CodeRole).isValid());
    EXPECT_FALSE(at({"test"}).data(LabelModel::ChildrenRole).isValid());
}

TEST_F(TargetClasses, IndexesAndParentsFollowTheTree) {
    const QModelIndex airborne = at({"airborne"});
    const QModelIndex uas = at({"airborne", "uas"});
    EXPECT_EQ(m_labels.model.parent(uas), airborne);
    EXPECT_EQ(airborne.row(), 1);
    EXPECT_EQ(airborne.column(), 0);
    EXPECT_FALSE(m_labels.model.parent(airborne).isValid());
    // With six top-level rows and two columns, the last valid position is row 5, column 1. These
    // three indexes each lie one step outside.
    EXPECT_FALSE(m_labels.model.index(6, 0).isValid());
    EXPECT_FALSE(m_labels.model.index(0, 2).isValid());
    EXPECT_FALSE(m_labels.model.index(-1, 0).isValid());

    // Both columns of a row stand for the same node, so the name can be read from column 1 too.
    // Children hang below column 0 alone; otherwise a view would meet each subtree twice.
    const QModelIndex testDescription = m_labels.model.index(0, 1);
    ASSERT_TRUE(testDescription.isValid());
    EXPECT_EQ(testDescription.data(LabelModel::NameRole).toString(), QStringLiteral("test"));
    EXPECT_EQ(m_labels.model.rowCount(testDescription), 0);

    EXPECT_EQ(m_labels.model.headerData(0, Qt::Horizontal).toString(), QString());
    EXPECT_TRUE(m_labels.model.headerData(1, Qt::Horizontal).isValid());
    EXPECT_FALSE(m_labels.model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(m_labels.model.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(m_labels.model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_TRUE(m_labels.model.flags(uas).testFlag(Qt::ItemIsSelectable));

    // The numbers start at Qt::UserRole, which is 256. QML delegates bind to the names, so a
    // renamed role would break them without a compile error.
    const QHash<int, QByteArray> roles = {
        {256, "name"}, {257, "description"}, {258, "code"}, {259, "children"}};
    EXPECT_EQ(m_labels.model.roleNames(), roles);
}

} // namespace
} // namespace kelda::test
