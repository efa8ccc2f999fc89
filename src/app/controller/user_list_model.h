/*
 * Fits the generic RecordList to member profiles; the constructor supplies the key function and
 * two names, and the rest of the list behaviour is inherited.
 */
#pragma once

#include "features/home/records/user_profile.h"
#include "shared_ui/record_list_model.h"

#include <QtQml/qqmlregistration.h>

// Made once, in record_list_model.cpp.
extern template class RecordList<UserProfile>;

// Member profiles, keyed by identifier.
class UserListModel : public RecordList<UserProfile>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The controller owns its lists.")

public:
    explicit UserListModel(QObject *parent = nullptr) : RecordList(&keyOf, "userId", "user", parent) {}

    // Profiles with equal ids share one key.
    static QString keyOf(const UserProfile &item) { return QString::number(item.id()); }
};
