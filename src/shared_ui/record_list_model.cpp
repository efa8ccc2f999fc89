/*
 * Exposes a record's Qt properties as model roles by reading its meta-object. The constructor
 * builds the role table once, and data() reverses that numbering to find the property, reading it
 * from the record that the typed subclass supplies through gadgetAt().
 */
#include "shared_ui/record_list_model.h"
#include "app/controller/favorite_folder_list_model.h"
#include "app/controller/latest_item_list_model.h"
#include "app/controller/timeline_feed_list_model.h"
#include "app/controller/user_list_model.h"

#include <QMetaProperty>

namespace {
constexpr int keyRole = Qt::UserRole + 1;
constexpr int recordRole = Qt::UserRole + 2;
constexpr int firstPropertyRole = Qt::UserRole + 3;
} // namespace

RecordListModel::RecordListModel(const QMetaObject &record, QByteArray idRole, QByteArray recordRoleName,
                                 QObject *parent)
    : KeyedListModel(parent), m_record(record)
{
    m_roleNames.insert(keyRole, "key");
    m_roleNames.insert(recordRole, recordRoleName);
    // propertyOffset() skips inherited properties, so the first own property gets
    // firstPropertyRole and the next one more.
    for (int i = m_record.propertyOffset(); i < m_record.propertyCount(); ++i) {
        const QByteArray name = m_record.property(i).name();
        m_roleNames.insert(firstPropertyRole + i - m_record.propertyOffset(), name == "id" ? idRole : name);
    }
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == keyRole)
        return keyAt(index.row());
    if (role == recordRole)
        return recordAt(index.row());
    // The inverse of the constructor's numbering: UserRole + 5 gives the offset plus 2, the third
    // own property. A role below firstPropertyRole, such as DisplayRole, lands before the offset
    // and is refused next.
    const int property = m_record.propertyOffset() + role - firstPropertyRole;
    if (role < firstPropertyRole || property >= m_record.propertyCount())
        return {};
    return m_record.property(property).readOnGadget(gadgetAt(index.row()));
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return m_roleNames;
}

// The controller's record lists, made here once: the controller's header reaches most files, and each would
// otherwise instantiate every one of them for its own copy of their virtual functions.
template class RecordList<FavoriteFolder>;
template class RecordList<LatestKelvuItem>;
template class RecordList<TimelineFeed>;
template class RecordList<UserProfile>;
