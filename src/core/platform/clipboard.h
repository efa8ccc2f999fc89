#pragma once

#include "core/common/kelvu_error.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The system clipboard. Pages await the write and show their notice ("链接已复制" and the like) only after it.
class Clipboard : public QObject
{
    Q_OBJECT

public:
    // The name under which the host registers the service.
    static QString serviceName() { return QStringLiteral("clipboard"); }

    using QObject::QObject;
    ~Clipboard() override = default;

    // Replaces what the clipboard holds with the text; throws ClipboardError when there is no clipboard.
    virtual QCoro::Task<> setText(QString text) = 0;
};

class ClipboardError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
