#include "app/shell/keyboard_navigation.h"

#include "app/shell/accessible_item.h"
#include "app/shell/sight.h"
#include "core/navigation/navigator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace {

// QQuickPopup::CloseOnEscape.
constexpr int closeOnEscape = 0x10;

// The popup's flags as their int: a QFlags value does not convert to one through QVariant.
int closePolicy(const QObject *popup)
{
    const QVariant policy = popup->property("closePolicy");
    return policy.isValid() && policy.metaType().sizeOf() == qsizetype(sizeof(int))
               ? *static_cast<const int *>(policy.constData())
               : 0;
}

QQuickItem *popupItemOf(QQuickItem *item)
{
    for (QQuickItem *level = item; level; level = level->parentItem()) {
        if (level->inherits("QQuickPopupItem"))
            return level;
    }
    return nullptr;
}

bool insidePopup(QQuickItem *item)
{
    return popupItemOf(item) != nullptr;
}

bool activates(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier
           && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

// Moves the flickable along one axis so that [start, end) of its own coordinates shows, the start first
// when both ends do not fit.
void scrollAxis(QQuickItem *flickable, qreal start, qreal end, qreal size, const char *position,
                const char *origin, const char *extent, const char *leadingMargin, const char *trailingMargin)
{
    constexpr qreal margin = 8;
    qreal delta = 0;
    if (start < 0)
        delta = start - margin;
    else if (end > size)
        delta = std::min(end - size + margin, start - margin);
    if (delta == 0)
        return;
    const qreal least = flickable->property(origin).toReal() - flickable->property(leadingMargin).toReal();
    const qreal most = std::max(least, flickable->property(origin).toReal() + flickable->property(extent).toReal()
                                           + flickable->property(trailingMargin).toReal() - size);
    flickable->setProperty(position, std::clamp(flickable->property(position).toReal() + delta, least, most));
}

} // namespace

KeyboardNavigation::KeyboardNavigation(QObject *parent) : QObject(parent) {}

void KeyboardNavigation::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    if (m_content)
        m_content->removeEventFilter(this);
    m_window = window;
    m_content = window ? window->contentItem() : nullptr;
    if (m_window) {
        // The application sees the window's events before the window's own filters do (the popups' layer
        // takes every press while a modal one is open); the content item sees the keys no item took.
        QCoreApplication::instance()->installEventFilter(this);
        m_content->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardNavigation::focusChanged);
        // Every frame, so the ring follows its control through scrolling and transitions.
        connect(m_window, &QQuickWindow::afterAnimating, this, &KeyboardNavigation::updateRing);
    }
    emit windowChanged();
    updateRing();
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            setKeyboardInUse(true);
            if (key->key() == Qt::Key_Back)
                return goBack(false);
            // With the focus nowhere (its item popped with its page) the window delivers the key to no item.
            if (key->key() == Qt::Key_Escape && !m_window->activeFocusItem() && !key->isAutoRepeat())
                return goBack(true);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                m_traversal = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1;
                m_traversalFrom = m_window->activeFocusItem();
                // Over once this key is delivered.
                QTimer::singleShot(0, this, [this] { m_traversal = 0; });
                // A multi-line field would take Tab as a character and hold the keyboard there.
                QQuickItem *focus = m_window->activeFocusItem();
                if (focus && focus->inherits("QQuickTextEdit") && !key->modifiers().testFlag(Qt::ControlModifier)) {
                    if (QQuickItem *next = focus->nextItemInFocusChain(m_traversal > 0))
                        next->forceActiveFocus(m_traversal > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    return true;
                }
            }
            break;
        }
        case QEvent::MouseButtonPress:
            setKeyboardInUse(false);
            if (static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
                goBack(false);
                return true;
            }
            break;
        case QEvent::TouchBegin:
            setKeyboardInUse(false);
            break;
        default:
            break;
        }
        return false;
    }

    // A sheet or dialog takes every key its controls leave, so the keys its controls leave are seen there;
    // Esc it answers itself.
    const bool popup = watched != m_content && watched == m_popupItem;
    if ((watched == m_content || popup) && event->type() == QEvent::KeyPress && m_window) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        QQuickItem *focus = m_window->activeFocusItem();
        const bool done = activates(key) ? focus && focus != watched && AccessibleItem::press(focus)
                        : !popup && key->key() == Qt::Key_Escape && goBack(true);
        if (done)
            event->accept();
        return done;
    }
    return false;
}

bool KeyboardNavigation::goBack(bool fromKeyboard)
{
    if (!m_window)
        return false;
    QQuickItem *focus = m_window->activeFocusItem();
    if (fromKeyboard && focus && isTextField(focus) && !insidePopup(focus)) {
        focus->setFocus(false);
        return true;
    }

    const QList<QQuickItem *> popups = Sight::shownPopups(m_window);
    for (auto popupItem = popups.crbegin(); popupItem != popups.crend(); ++popupItem) {
        QObject *popup = (*popupItem)->parent();
        // A tooltip is no layer of its own; a popup moved out of the window is set aside (a sheet that a page
        // covers).
        if (!popup || popup->inherits("QQuickToolTip") || Sight::of(*popupItem) == Sight::State::Hidden)
            continue;
        if (closePolicy(popup) & closeOnEscape) {
            // A dialog answers Esc as its own "取消".
            const bool dialog = popup->metaObject()->indexOfMethod("reject()") >= 0;
            QMetaObject::invokeMethod(popup, dialog ? "reject" : "close");
            return true;
        }
        // A modal one that Esc may not close keeps what lies under it.
        if (popup->property("modal").toBool())
            return true;
    }

    Navigator *navigator = Navigator::instance();
    if (!navigator || navigator->depth() <= 1)
        return false;
    navigator->pop();
    return true;
}

void KeyboardNavigation::focusChanged()
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    // Tab stops at controls the user can see. A view that takes Tab and hands the focus on to what it holds
    // (a swipe view's page, a card scrolled away since) is no stop either: the chain goes on into the view.
    const auto passedOver = [](const QQuickItem *item) {
        return !item->activeFocusOnTab() || Sight::of(item) == Sight::State::Hidden;
    };
    // Where the focus goes when an item gets it: a view hands it on to the item it holds the focus for.
    const auto landing = [](QQuickItem *item) {
        while (item->isFocusScope() && item->scopedFocusItem())
            item = item->scopedFocusItem();
        return item;
    };
    if (focus && m_traversal != 0 && !m_passingOver && passedOver(focus)) {
        m_passingOver = true;
        // On from where Tab left: the stop it chose (a view) may have handed the focus to an item far on.
        QQuickItem *from = m_traversalFrom && m_traversalFrom != focus ? m_traversalFrom.data() : focus;
        QQuickItem *next = from;
        // The chain is finite and comes round again; a bound keeps a broken one from holding the loop.
        for (int step = 0; step < 2000; ++step) {
            next = next->nextItemInFocusChain(m_traversal > 0);
            if (!next || next == from) {
                // Round the chain to where Tab left: that was the one stop, and the focus stays there.
                next = next && from != focus && !passedOver(landing(from)) ? from : nullptr;
                break;
            }
            if (!passedOver(landing(next)))
                break;
        }
        if (next)
            next->forceActiveFocus(m_traversal > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        m_passingOver = false;
        focus = m_window->activeFocusItem();
    }
    if (m_passingOver)
        return;
    QQuickItem *popupItem = focus ? popupItemOf(focus) : nullptr;
    if (popupItem != m_popupItem) {
        if (m_popupItem)
            m_popupItem->removeEventFilter(this);
        m_popupItem = popupItem;
        if (popupItem)
            popupItem->installEventFilter(this);
    }
    if (focus) {
        Sight::reveal(focus);
        // Whole, for the keyboard; a click leaves its list where it is.
        if (m_keyboardInUse || Sight::of(focus) == Sight::State::ScrolledAway)
            bringIntoView(focus);
    }
    updateRing();
}

void KeyboardNavigation::bringIntoView(QQuickItem *item)
{
    QPointer<QQuickItem> target = item;
    for (QQuickItem *level = item->parentItem(); level && target; level = level->parentItem()) {
        if (!level->inherits("QQuickFlickable") || Sight::isPager(level))
            continue;
        // A list lays out the rows it builds on the way and moves what follows them (its footer): scroll
        // again until the item stays where it shows.
        for (int pass = 0; pass < 8 && target; ++pass) {
            const QRectF shown = target->mapRectToItem(level, QRectF(0, 0, target->width(), target->height()));
            const QPointF before(level->property("contentX").toReal(), level->property("contentY").toReal());
            scrollAxis(level, shown.top(), shown.bottom(), level->height(), "contentY", "originY", "contentHeight",
                       "topMargin", "bottomMargin");
            scrollAxis(level, shown.left(), shown.right(), level->width(), "contentX", "originX", "contentWidth",
                       "leftMargin", "rightMargin");
            if (QPointF(level->property("contentX").toReal(), level->property("contentY").toReal()) == before)
                break;
            level->ensurePolished();
        }
    }
}

bool KeyboardNavigation::isTextField(const QQuickItem *item)
{
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
           && !item->property("readOnly").toBool();
}

bool KeyboardNavigation::ringOutside() const
{
    return m_ringTarget && isTextField(m_ringTarget);
}

void KeyboardNavigation::setKeyboardInUse(bool inUse)
{
    if (m_keyboardInUse == inUse)
        return;
    m_keyboardInUse = inUse;
    updateRing();
}

void KeyboardNavigation::updateRing()
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    // A control that hid itself while it held the focus (a "加载更多" that starts loading) keeps it.
    QQuickItem *target = m_keyboardInUse && focus && focus->activeFocusOnTab()
                                 && Sight::of(focus) != Sight::State::Hidden
                             ? focus
                             : nullptr;
    if (m_ringTarget == target) {
        updateRingRect();
        return;
    }
    if (m_ringTarget)
        disconnect(m_ringTarget, &QObject::destroyed, this, nullptr);
    m_ringTarget = target;
    if (target) {
        connect(target, &QObject::destroyed, this, [this] {
            m_ringTarget = nullptr;
            emit ringTargetChanged();
            updateRing();
        });
    }
    emit ringTargetChanged();
    updateRingRect();
}

void KeyboardNavigation::updateRingRect()
{
    const QRectF rect = m_ringTarget ? m_ringTarget->mapRectToScene(QRectF(0, 0, m_ringTarget->width(), m_ringTarget->height())) : QRectF();
    if (rect == m_ringRect)
        return;
    m_ringRect = rect;
    emit ringRectChanged();
}
