/*
 * Serves a fixed tree of labels to Qt item views. The constructor turns the flat LABEL_TREE into
 * LabelNode objects under a hidden root, and the methods here only read the tree after that. Each
 * valid index carries a pointer to its node, from which the parent, the child count and the data
 * are found. The root has no index of its own: an invalid index stands for it, which is how views
 * ask for the top level.
 */
#include "models/mapmodels/LabelModel.h"

namespace kelda {

namespace {

// The taxonomy in pre-order; depth 0 is the top level.
struct LabelEntry {
    // May exceed the previous entry's depth by at most 1, but may drop by any amount. The first
    // entry must have depth 0.
    int depth;
    // Not unique: "helicopter" occurs under both "uas" and "airborne", and "micro" three times.
    // Only the position in the tree tells such entries apart.
    const char* name;
    const char* description;
};

// Shared by the single, covey and flock branches, so that all three split at the same size.
const char* const SMALLER_THAN_DUCK = "smaller than a wood duck, <~1.1lb (0.5kg), ref";
const char* const DUCK_OR_LARGER = "wood duck or larger, >~1.1lb (0.5kg), ref";

// The order of the lines is the structure: an entry belongs to the nearest earlier one that is one
// level higher. Moving a line can therefore give it, or the lines below it, another parent.
const LabelEntry LABEL_TREE[] = {
    {0, "test", ""},
    {1, "arts", ""},
    {1, "waveguide_spinner", ""},
    {0, "airborne", ""},
    {1, "uas", "unmanned aircraft"},
    {2, "multirotor", ""},
    {3, "micro", "<= 4.4 (<=2kg), takeoff weight"},
    {4, "phantom4", ""},
    {4, "mavic", ""},
    {4, "swellpro", ""},
    {3, "mini", ">4.4 lb, <= 20 lb (>2kg, <= 9kg), takeoff weight"},
    {4, "inspire", ""},
    {3, "small", ">20 lb, <= 55 lb (>9kg, <= 25kg), takeoff weight"},
    {4, "matrice600", ""},
    {3, "medium", ">55 lb (>25kg), takeoff weight"},
    {2, "fixed_wing", ""},
    {3, "micro", "<= 4.4 lb (<=2kg)"},
    {4, "opterra_2m", "EFlite Opterra, 2m wingspan"},
    {3, "mini", ">4.4 lb, <= 20 lb (>2kg, <= 9kg)"},
    {3, "small", ">20 lb, <= 55 lb (>9kg, <= 25kg)"},
    {3, "medium", ">55 lb (>25kg)"},
    {2, "helicopter", ""},
    {3, "micro", "<= 4.4 lb (<=2kg)"},
    {3, "mini", ">4.4 lb, <= 20 lb (>2kg, <= 9kg)"},
    {3, "small", ">20 lb, <= 55 lb (>9kg, <= 25kg)"},
    {3, "medium", ">55 lb (>25kg)"},
    {1, "plane", ""},
    {2, "ultralight", "single seat"},
    {3, "glider", ""},
    {3, "propeller", ""},
    {3, "balloon", ""},
    {2, "light", "<= 12500 lbs"},
    {3, "cessna", ""},
    {3, "seaplane", ""},
    {1, "airliner", "commercial passenger or cargo plane"},
    {2, "jet", ""},
    {2, "propeller", ""},
    {1, "helicopter", ""},
    {1, "projectile", "object moving under ballistic motion"},
    {2, "golf_ball", ""},
    {2, "thrown_object", ""},
    {1, "bird", ""},
    {2, "single", ""},
    {3, "small", SMALLER_THAN_DUCK},
    {3, "large", DUCK_OR_LARGER},
    {2, "covey", "small group of birds where each bird may potentially have a distinct track"},
    {3, "small_birds", SMALLER_THAN_DUCK},
    {3, "large_birds", DUCK_OR_LARGER},
    {2, "flock", "large/dense group of birds where it is unlikely that a single track is on a unique bird"},
    {3, "small_birds", SMALLER_THAN_DUCK},
    {3, "large_birds", DUCK_OR_LARGER},
    {0, "ground", ""},
    {1, "motor_vehicle", ""},
    {2, "small", ""},
    {3, "motorcycle", ""},
    {2, "medium", ""},
    {3, "car", ""},
    {3, "light_pickup", ""},
    {3, "tractor", ""},
    {2, "large", ""},
    {3, "bus", ""},
    {3, "semitruck", ""},
    {1, "bicycle", ""},
    {1, "animal", ""},
    {2, "human", ""},
    {2, "quadruped", ""},
    {0, "watercraft", ""},
    {1, "powerboat", ""},
    {1, "sailboat", ""},
    {1, "freighter", ""},
    {0, "clutter", ""},
    {1, "structure", ""},
    {2, "manmade", ""},
    {3, "tower", ""},
    {3, "building", ""},
    {2, "natural", ""},
    {3, "canyon", ""},
    {1, "plants", ""},
    {2, "trees", ""},
    {2, "brush", ""},
    {1, "rain", ""},
    {1, "snow", ""},
    {1, "waves", ""},
    {1, "sprinklers", ""},
    {0, "_unknown", ""},
};

} // namespace

LabelModel::LabelModel(QObject* parent)
    : QAbstractItemModel(parent), m_rootItem(std::make_unique<LabelNode>(QString(), QString(), nullptr)),
      m_version(QStringLiteral("2.1.0")) {
    buildLabelTree(*m_rootItem);
}

LabelModel::~LabelModel() = default;

// path[0] is the root and path[d + 1] the latest node of depth d. For example, "micro" under
// "multirotor" has depth 3: its parent is path[3], and it is stored in path[4], where "phantom4",
// "mavic" and "swellpro" find it. "mini" then overwrites path[4]. The table goes down to depth 4;
// the eight slots hold depths up to 6.
void LabelModel::buildLabelTree(LabelNode& root) {
    // The last node entered at each depth; a node's parent is the last one entered one level up.
    LabelNode* path[8] = {&root};
    for (const LabelEntry& e : LABEL_TREE) {
        LabelNode* parent = path[e.depth];
        // The parent takes ownership through the unique_ptr, while path holds plain pointers that
        // are needed only during the build.
        path[e.depth + 1] = parent->appendChild(
            std::make_unique<LabelNode>(QString::fromUtf8(e.name), QString::fromUtf8(e.description), parent));
    }
}

// Mapping an invalid index to the root lets index() and rowCount() treat the top level like any
// other. The pointer is cast unchecked, so a valid index must come from this model.
LabelNode* LabelModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<LabelNode*>(index.internalPointer()) : m_rootItem.get();
}

QModelIndex LabelModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks against rowCount and columnCount, so negative or too large positions give an
    // invalid index before any child is looked up.
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    LabelNode* child = nodeOf(parent)->child(row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex LabelModel::parent(const QModelIndex& index) const {
    if (!index.isValid()) {
        return {};
    }
    LabelNode* parent = nodeOf(index)->parentItem();
    // Top-level nodes hang under the hidden root, which must not show up as an index: "test"
    // reports no parent, while "arts" reports "test" at row 0.
    if (parent == nullptr || parent == m_rootItem.get()) {
        return {};
    }
    // Column 0 by Qt convention, and in step with rowCount, which gives children only to that
    // column.
    return createIndex(parent->row(), 0, parent);
}

int LabelModel::rowCount(const QModelIndex& parent) const {
    // An invalid index has column -1 and passes, so the root's six top-level labels are counted.
    if (parent.column() > 0) {
        return 0;
    }
    return nodeOf(parent)->childCount();
}

int LabelModel::columnCount(const QModelIndex&) const {
    return 2;
}

// The role alone selects the value; the column is not looked at, so both cells of a row return the
// same for a given role.
QVariant LabelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const LabelNode* node = nodeOf(index);
    switch (role) {
    case NameRole:
        return node->name();
    case DescriptionRole:
        return node->description();
    case CodeRole:
        return node->code();
    default:
        return {};
    }
}

QVariant LabelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_rootItem->data(section);
    }
    return {};
}

Qt::ItemFlags LabelModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return QAbstractItemModel::flags(index);
}

// The base class's role names are not merged in, so QML delegates reach the data by the names
// given here.
QHash<int, QByteArray> LabelModel::roleNames() const {
    return {
        {NameRole, "name"}, {DescriptionRole, "description"}, {CodeRole, "code"}, {ChildrenRole, "children"}};
}

// nodeOf must come last in the condition: the internal pointer of another model's index, such as a
// proxy's, does not point at a LabelNode and must not be followed.
bool LabelModel::isLabelCandidate(const QModelIndex& index) const {
    // The view hands in whatever index it holds: only one of ours points at one of our nodes.
    return index.isValid() && index.model() == this && nodeOf(index)->isLabelCandidate();
}

} // namespace kelda
