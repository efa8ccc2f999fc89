#pragma once

#include "core/network/kelvu_link_target.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class DeepLinkSource;
class Navigator;

// Pushes the page of a target and returns at once: the content page with a minimal preview (type 1 for a
// video, 0 for an article), or the feed page with the identifier. False when nothing was pushed.
bool pushKelvuTargetOnNavigator(Navigator *navigator, QObject *controller, const KelvuLinkTarget &target);

// Opens the links the operating system hands to the application, once the navigator is there to show them.
class LinkRouter : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        std::chrono::milliseconds retryInterval{200};
        int maxRetries = 10;
    };
    // Runs a task after a delay; a delay of 0 stands for "after the next frame".
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

    LinkRouter(QObject *controller, Navigator *navigator, QObject *parent = nullptr);
    LinkRouter(QObject *controller, Navigator *navigator, Settings settings, Scheduler scheduler,
               QObject *parent = nullptr);

    // Routes the launch link, then every incoming one. Failures of the link source are swallowed; the
    // router then receives nothing further. source: the registered one when null, else the command line's.
    QCoro::Task<> start(DeepLinkSource *source = nullptr);

    void route(const QString &text, int retries = 0);

private:
    void attempt(const QString &text, int retries);

    QPointer<QObject> m_controller;
    QPointer<Navigator> m_navigator;
    Settings m_settings;
    Scheduler m_scheduler;
    DeepLinkSource *m_ownSource = nullptr;
};
