#include "app/shell/startup_stages.h"

#include "app/controller/app_controller.h"
#include "core/platform/startup_trace.h"

#include <QQuickWindow>

namespace {

// Calls visit on every visible item below item; a hidden item's children are hidden too, so the hidden tabs
// built after the first frame cost this look nothing.
template<typename Visit>
void forVisibleBelow(QQuickItem *item, const Visit &visit)
{
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        visit(child);
        forVisibleBelow(child, visit);
    }
}

} // namespace

void StartupStages::watch(QQuickItem *rootView, AppController *controller)
{
    if (!StartupTrace::enabled() || !rootView || !controller)
        return;
    StartupTrace::mark("root-view");
    auto *stages = new StartupStages(rootView);
    QAbstractItemModel *home = controller->homeModel();
    const auto replied = [stages] {
        if (stages->m_replied)
            return;
        stages->m_replied = true;
        StartupTrace::mark("home-reply");
    };
    connect(home, &QAbstractItemModel::rowsInserted, stages, replied);
    connect(home, &QAbstractItemModel::modelReset, stages, replied);
}

StartupStages::StartupStages(QQuickItem *rootView) : QObject(rootView), m_rootView(rootView)
{
    // The host puts the root view into its window once start-up has built it.
    if (rootView->window())
        watchWindow(rootView->window());
    else
        connect(rootView, &QQuickItem::windowChanged, this, &StartupStages::watchWindow, Qt::SingleShotConnection);
}

void StartupStages::watchWindow(QQuickWindow *window)
{
    m_window = window;
    // Looked at on this thread after each frame; covers decode between frames.
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &StartupStages::frameShown, Qt::QueuedConnection);
}

void StartupStages::frameShown()
{
    if (!m_replied || !m_window)
        return;
    const std::optional<Filled> filled = homeFilled();
    if (!filled)
        return;
    disconnect(m_window, nullptr, this, nullptr);
    const QByteArray detail = QStringLiteral("cards=%1 cover=%2x%3")
                                  .arg(filled->cards)
                                  .arg(filled->cover.width())
                                  .arg(filled->cover.height())
                                  .toUtf8();
    // The next frame is the one that shows what is filled now.
    connect(m_window, &QQuickWindow::frameSwapped, this, [detail] { StartupTrace::mark("home-filled", detail); },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    m_window->update();
}

std::optional<StartupStages::Filled> StartupStages::homeFilled() const
{
    if (!m_rootView)
        return std::nullopt;
    const QRectF shown(0, 0, m_window->width(), m_window->height());
    Filled filled;
    bool waiting = false;
    forVisibleBelow(m_rootView, [&](QQuickItem *card) {
        if (waiting || card->objectName() != u"contentCard")
            return;
        if (!card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).intersects(shown))
            return;
        forVisibleBelow(card, [&](QQuickItem *image) {
            // Image.Ready is 1, Image.Error 3; an empty source shows the fallback at once.
            const int status = image->property("status").toInt();
            if (image->objectName() != u"coverImage")
                return;
            if (!image->property("source").toUrl().isEmpty() && status != 1 && status != 3)
                waiting = true;
            filled.cover = image->property("sourceSize").toSize();
        });
        ++filled.cards;
    });
    if (filled.cards == 0 || waiting)
        return std::nullopt;
    return filled;
}
