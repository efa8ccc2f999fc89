#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Opens the cast remote control in a modal bottom sheet with a drag handle over the window of the context
// item; completes when the sheet closes (at once without a window or engine).
QCoro::Task<> showDlnaRemoteControl(QQuickItem *context);

// The cast views' entry for QML: DlnaCastWidgets.showRemoteControl(item).
class DlnaCastWidgets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void showRemoteControl(QQuickItem *context);
};
