#pragma once

#include "app/controller/pending_result.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppController;

// The history page's requests. The list itself lives in the controller, so a page opened again first shows
// what the controller still holds.
class HistoryPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)

public:
    explicit HistoryPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);

    // The first page, once, after the page's first frame.
    Q_INVOKABLE void start();
    // Pull-to-refresh: the first page again.
    Q_INVOKABLE PendingResult *startRefresh();
    Q_INVOKABLE void loadMore();

Q_SIGNALS:
    void controllerChanged();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    bool m_started = false;
};
