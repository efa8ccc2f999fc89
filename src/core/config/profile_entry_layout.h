#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// How the profile tab lays out its entries. Stored under its name, "list" or "card".
namespace ProfileEntryLayouts {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProfileEntryLayout)

enum class ProfileEntryLayout { List, Card };
Q_ENUM_NS(ProfileEntryLayout)

} // namespace ProfileEntryLayouts

using ProfileEntryLayouts::ProfileEntryLayout;
