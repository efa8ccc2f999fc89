#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSize>
#include <optional>

class AppController;
class QQuickWindow;

// The app's stages of a start on the host's trace (StartupTrace): the root view built, the first home reply
// stored, and the first frame that shows the recommendations' cards in the window, each with its cover
// decoded or its fallback; that stage names how many cards showed and the size their covers were decoded at
// ("cards=6 cover=288x209"), so that a floor can show as much. Nothing is watched unless the trace is on.
class StartupStages final : public QObject
{
public:
    // Lives as long as the root view.
    static void watch(QQuickItem *rootView, AppController *controller);

private:
    explicit StartupStages(QQuickItem *rootView);
    void watchWindow(QQuickWindow *window);
    void frameShown();
    // The cards shown and their covers' decoded size, once every one shown is decoded or failed.
    struct Filled
    {
        int cards = 0;
        QSize cover;
    };
    std::optional<Filled> homeFilled() const;

    QPointer<QQuickItem> m_rootView;
    QPointer<QQuickWindow> m_window;
    bool m_replied = false;
};
