#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

class AppController;
class QQuickWindow;

// The app's stages of a start on the host's trace (StartupTrace): the root view built, the first home reply
// stored, and the first frame that shows the recommendations' cards in the window, each with its cover
// decoded or its fallback. Nothing is watched unless the trace is on.
class StartupStages final : public QObject
{
public:
    // Lives as long as the root view.
    static void watch(QQuickItem *rootView, AppController *controller);

private:
    explicit StartupStages(QQuickItem *rootView);
    void watchWindow(QQuickWindow *window);
    void frameShown();
    bool homeFilled() const;

    QPointer<QQuickItem> m_rootView;
    QPointer<QQuickWindow> m_window;
    bool m_replied = false;
};
