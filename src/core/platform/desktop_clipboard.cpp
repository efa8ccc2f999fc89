#include "core/platform/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QCoro::Task<> DesktopClipboard::setText(QString text)
{
    // A program without a GUI application has no clipboard to write to.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        throw ClipboardError(QStringLiteral("无法使用剪贴板"));
    QGuiApplication::clipboard()->setText(text);
    co_return;
}
