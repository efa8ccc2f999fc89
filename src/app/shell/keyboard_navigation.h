#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// The keyboard's ways through the window, set up once by the root view for its window:
// - Enter, and Space where the control does not take it itself, does what a click on the focused control
//   does, in a sheet or dialog as on a page;
// - Esc closes the topmost sheet, dialog or preview that Esc may close, else pops the top page (never the
//   home shell); in a page's text field it first leaves the field, so what was typed stays. The mouse's
//   Back button and the Back key close or pop the same way;
// - Tab stops only at controls that show: it passes over what Sight finds hidden and what takes no Tab
//   itself (a swipe view's page it hands the focus to), and it leaves a multi-line field, which would take
//   it as a character. The focused control is scrolled whole into its list (while the keyboard is in use,
//   or when it was scrolled away), and focus reaching into a revealable layer asks it to show;
// - from a key press until the next pointer press, ringTarget is the focused control the root view draws
//   its focus ring around, at ringRect in the window, which follows the control as it moves; ringOutside
//   while that control is a text field, whose text starts at its very edge where the ring would cover it.
class KeyboardNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    Q_PROPERTY(QQuickItem *ringTarget READ ringTarget NOTIFY ringTargetChanged FINAL)
    Q_PROPERTY(QRectF ringRect READ ringRect NOTIFY ringRectChanged FINAL)
    Q_PROPERTY(bool ringOutside READ ringOutside NOTIFY ringTargetChanged FINAL)

public:
    explicit KeyboardNavigation(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QQuickItem *ringTarget() const { return m_ringTarget; }
    QRectF ringRect() const { return m_ringRect; }
    bool ringOutside() const;

    // Scrolls every list around the item so that it shows whole, as far as each list goes.
    static void bringIntoView(QQuickItem *item);
    // A field the user can type in.
    static bool isTextField(const QQuickItem *item);

Q_SIGNALS:
    void windowChanged();
    void ringTargetChanged();
    void ringRectChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusChanged();
    // Esc, the Back key or the Back button: what it closed or popped, false when there was nothing.
    bool goBack(bool fromKeyboard);
    void setKeyboardInUse(bool inUse);
    void updateRing();
    void updateRingRect();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_content;
    // The sheet or dialog that holds the focus, whose keys the filter sees too.
    QPointer<QQuickItem> m_popupItem;
    QPointer<QQuickItem> m_ringTarget;
    QRectF m_ringRect;
    bool m_keyboardInUse = false;
    // Set while the Tab or Backtab being delivered moves focus: +1 forward, -1 backward.
    int m_traversal = 0;
    QPointer<QQuickItem> m_traversalFrom;
    bool m_passingOver = false;
};
