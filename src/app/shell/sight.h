#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// Whether the user can see an item, for the screen reader's tree and the keyboard's focus: Qt knows only
// that an item is visible, which a page under a sheet, a list row scrolled away, a faded layer and a
// swiped-away tab all are. The rules hold for every item of the window; the attached property marks the
// one thing they cannot infer, a layer that fades out but stays usable:
//     Item { Sight.revealable: true; Sight.onRevealRequested: player.showControls() }
class Sight : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Sight is an attached property")
    QML_ATTACHED(Sight)
    // The item fades out but stays usable (a player's controls): it counts as shown while transparent, and
    // focus or a screen reader's press reaching into it asks for it to show.
    Q_PROPERTY(bool revealable READ revealable WRITE setRevealable NOTIFY revealableChanged FINAL)

public:
    enum class State {
        Showing,
        // Only scrolled out of its list's view: keyboard focus may go there, and the list scrolls to it.
        ScrolledAway,
        // Not there for the user: invisible, transparent, outside the window or a clipping parent (a tab
        // swiped away, a collapsed part), or covered by a modal sheet or dialog.
        Hidden,
    };

    explicit Sight(QObject *parent = nullptr);

    bool revealable() const { return m_revealable; }
    void setRevealable(bool revealable);

    static Sight *qmlAttachedProperties(QObject *object);

    static State of(const QQuickItem *item);
    // Asks every revealable item around this one to show.
    static void reveal(const QQuickItem *item);
    // The popups (sheets, dialogs, menus) that show in the window, lowest first: the items that hold them,
    // each the child of its popup.
    static QList<QQuickItem *> shownPopups(const QQuickWindow *window);
    // A flickable that turns pages (a swipe view, a gallery): what lies outside it is another page, not a
    // part of this one scrolled away.
    static bool isPager(const QQuickItem *flickable);

Q_SIGNALS:
    void revealableChanged();
    void revealRequested();

private:
    bool m_revealable = false;
};
