#include "app/shell/accessible_item.h"

#include "app/shell/sight.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace {

bool isButton(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton");
}

bool isBusyIndicator(const QQuickItem *item)
{
    return item->inherits("QQuickBusyIndicator");
}

// Space is the key every Qt Quick button clicks on: pressed, then released, it runs the whole of a click
// (pressed, released, the check state's turn, clicked, the action's trigger).
void clickByKey(QQuickItem *button)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &up);
}

// A QML handler of the screen reader's press.
bool answersPress(const QQuickItem *item)
{
    const QQuickAccessibleAttached *handlers = QQuickAccessibleAttached::attachedProperties(item);
    QStringList actions;
    if (handlers)
        handlers->availableActions(&actions);
    return actions.contains(QAccessibleActionInterface::pressAction());
}

// The text field that draws a combo box's value while the box takes no typing: the box speaks for it.
bool facesComboBox(const QQuickItem *item)
{
    const QQuickItem *box = item->parentItem();
    return box && box->inherits("QQuickComboBox") && !box->property("editable").toBool()
           && box->property("contentItem").value<QQuickItem *>() == item;
}

QAccessibleInterface *accessibleItemFactory(const QString &className, QObject *object)
{
    if (className != QLatin1StringView("QQuickItem") || !object || !object->isQuickItemType())
        return nullptr;
    auto *item = static_cast<QQuickItem *>(object);
    if (!QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new AccessibleItem(item);
}

void installAccessibleItems()
{
    QAccessible::installFactory(accessibleItemFactory);
}

} // namespace

// Before any window builds an item, so that no item keeps Qt's own interface.
Q_COREAPP_STARTUP_FUNCTION(installAccessibleItems)

AccessibleItem::AccessibleItem(QQuickItem *item) : QAccessibleQuickItem(item) {}

QAccessible::Role AccessibleItem::role() const
{
    // Qt's role for a busy indicator is one no screen reader knows; a progress bar is read with its name.
    if (isBusyIndicator(item()))
        return QAccessible::ProgressBar;
    const QAccessible::Role role = QAccessibleQuickItem::role();
    if (role == QAccessible::StaticText && item()->inherits("QQuickText") && answersPress(item()))
        return QAccessible::Link;
    const bool plain = role == QAccessible::Button || role == QAccessible::ListItem || role == QAccessible::CheckBox;
    if (!plain || !isButton(item()) || !item()->property("checkable").toBool())
        return role;
    return item()->property("autoExclusive").toBool() ? QAccessible::RadioButton : QAccessible::CheckBox;
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State state = QAccessibleQuickItem::state();
    if (!item()->isEnabled())
        state.disabled = true;
    if (isButton(item()) && item()->property("checkable").toBool()) {
        state.checkable = true;
        state.checked = item()->property("checked").toBool();
    }
    if (state.invisible)
        return state;
    if (facesComboBox(item())) {
        state.invisible = true;
        return state;
    }
    switch (Sight::of(item())) {
    case Sight::State::Showing:
        break;
    case Sight::State::ScrolledAway:
        state.offscreen = true;
        break;
    case Sight::State::Hidden:
        state.invisible = true;
        state.offscreen = true;
        break;
    }
    return state;
}

QString AccessibleItem::text(QAccessible::Text kind) const
{
    const QString text = QAccessibleQuickItem::text(kind);
    if (kind != QAccessible::Name || !text.isEmpty())
        return text;
    if (isBusyIndicator(item()))
        return QStringLiteral("加载中");
    if (role() != QAccessible::EditableText)
        return text;
    return item()->property("placeholderText").toString().trimmed();
}

QStringList AccessibleItem::actionNames() const
{
    QStringList names = QAccessibleQuickItem::actionNames();
    if (isButton(item())) {
        if (!names.contains(QAccessibleActionInterface::pressAction()))
            names.prepend(QAccessibleActionInterface::pressAction());
        if (item()->property("checkable").toBool() && !names.contains(QAccessibleActionInterface::toggleAction()))
            names.append(QAccessibleActionInterface::toggleAction());
    }
    // A screen reader's default action is the first: Qt puts the focus before the press of a row, a tab or a
    // text that answers it, so such a press only moved the focus.
    if (names.size() > 1 && names.constFirst() == QAccessibleActionInterface::setFocusAction()
        && (names.contains(QAccessibleActionInterface::pressAction())
            || names.contains(QAccessibleActionInterface::toggleAction())))
        names.move(0, names.size() - 1);
    return names;
}

void AccessibleItem::doAction(const QString &actionName)
{
    if (actionName == QAccessibleActionInterface::pressAction()
        || actionName == QAccessibleActionInterface::toggleAction()) {
        Sight::reveal(item());
        press(item(), actionName);
        return;
    }
    if (actionName == QAccessibleActionInterface::setFocusAction())
        Sight::reveal(item());
    QAccessibleQuickItem::doAction(actionName);
}

bool AccessibleItem::press(QQuickItem *item, const QString &actionName)
{
    if (!item || !item->isEnabled())
        return false;
    QQuickAccessibleAttached *handlers = QQuickAccessibleAttached::attachedProperties(item);
    if (handlers && handlers->doAction(actionName))
        return true;
    // A toggle is a press to what answers only the press.
    if (handlers && actionName != QAccessibleActionInterface::pressAction()
        && handlers->doAction(QAccessibleActionInterface::pressAction()))
        return true;
    if (!isButton(item))
        return false;
    clickByKey(item);
    return true;
}
