/*
 * Starts kelvuMain once QML has completed the item, then keeps the view it hands back as large as
 * the item.
 */
#include "kelvu_main.h"

#include "core/common/detached_task.h"
#include "main.h"

KelvuMain::KelvuMain(QQuickItem *parent) : QQuickItem(parent) {}

void KelvuMain::componentComplete()
{
    QQuickItem::componentComplete();
    startDetached(kelvuMain(this));
}

void KelvuMain::setRootView(QQuickItem *view)
{
    if (view == m_rootView)
        return;
    m_rootView = view;
    // Sized before the signal, so listeners find the view already fitted.
    fitRootView();
    Q_EMIT rootViewChanged();
}

void KelvuMain::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    fitRootView();
}

void KelvuMain::fitRootView()
{
    if (m_rootView)
        m_rootView->setSize(size());
}
