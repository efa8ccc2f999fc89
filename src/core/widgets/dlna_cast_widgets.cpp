/*
 * Builds a QML sheet in the window of the given item, opens it and suspends the coroutine until
 * the sheet has closed or been destroyed. The QML entry starts that coroutine detached, so its
 * caller does not wait.
 */
#include "core/widgets/dlna_cast_widgets.h"

#include "core/common/detached_task.h"
#include "core/navigation/page_registry.h"

#include <QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

QCoro::Task<> showDlnaRemoteControl(QQuickItem *context)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow *window = context ? context->window() : nullptr;
    if (!engine || !window)
        co_return;
    QQmlComponent component(engine, PageRegistry::moduleFile(QStringLiteral("core/widgets/DlnaRemoteControlSheet.qml")));
    QPointer<QObject> sheet = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}});
    if (!sheet)
        co_return;
    // Gone once the sheet has closed, or with the sheet when the window takes it away first.
    auto *closed = new QObject;
    QObject::connect(sheet, SIGNAL(closed()), closed, SLOT(deleteLater()));
    QObject::connect(sheet, &QObject::destroyed, closed, &QObject::deleteLater);
    QMetaObject::invokeMethod(sheet, "open");
    // Waiting for the helper's destruction gives both endings, a close and a lost sheet, one place
    // to resume.
    co_await qCoro(closed, &QObject::destroyed);
    // Null when the sheet was destroyed first, so only a sheet that still exists is deleted.
    if (sheet)
        sheet->deleteLater();
}

void DlnaCastWidgets::showRemoteControl(QQuickItem *context)
{
    startDetached(showDlnaRemoteControl(context));
}
