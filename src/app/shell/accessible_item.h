#pragma once

#include <QtQuick/private/qaccessiblequickitem_p.h>

// What a screen reader finds of each Qt Quick item of the client, in place of Qt's own (installed for the
// whole process when the library loads). Qt 6.4 reports an item as showing whenever it is visible, and its
// buttons ignore the screen reader's press unless their QML answers Accessible.onPressAction. Here:
// - the item shows only as Sight sees it: a covered page, a closed or collapsed part, a swiped-away tab
//   and a faded layer are not showing, a row scrolled out of its list is offscreen;
// - every button, list row, check box and switch offers the press (a checkable one the toggle too), first,
//   and they act as a click on it; a QML handler of the press runs instead where there is one; a disabled
//   control does nothing;
// - reaching into a revealable layer (a player's controls) asks it to show;
// - a disabled item says so;
// - a busy indicator is a progress bar, named "加载中" unless its QML names it;
// - the field that draws a combo box's value is not there of its own;
// - a text field without a name of its own is named by its placeholder (Qt names no password field);
// - a checkable button is a check box (a radio button when exclusive) whose state is the button's own, and
//   a text that answers the press is a link: Qt's controls and labels overwrite what QML declares of their
//   role and check state when a screen reader starts.
class AccessibleItem : public QAccessibleQuickItem
{
public:
    explicit AccessibleItem(QQuickItem *item);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // What a click on the control does: a button is clicked (a check box toggles), any other item runs the
    // press its QML answers (Accessible.onPressAction, or onToggleAction for the toggle). False when it is
    // disabled or has nothing to do.
    static bool press(QQuickItem *item, const QString &actionName = QAccessibleActionInterface::pressAction());
};
