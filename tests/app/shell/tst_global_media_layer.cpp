/*
 * Shows the real root view in one 800 by 900 window and checks what its media layer displays for a
 * floating video session and for a connected cast renderer. The cases write the members of the two
 * singleton holders directly, emit their changed signals so that the QML follows, then look items
 * up by object name and click where they lie in the scene. Window, root and layer are made once in
 * initTestCase, so cleanup has to bring the holders and the navigator back to rest after each
 * case.
 */
#include "core/media/dlna_cast_controller.h"
#include "core/navigation/navigator.h"
#include "core/theme/theme.h"
#include "features/video/player/floating_video_controller.h"
#include "support/await_task.h"
#include "support/fakes/fake_video_controller.h"
#include "support/fakes/recording_dlna_renderer.h"
#include "support/test_main.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The root view reads nothing of the controller for its media layer.
class FakeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int unreadTotal READ zero CONSTANT)
    Q_PROPERTY(int homeTab READ zero CONSTANT)

public:
    int zero() const { return 0; }
};

// Walks the visual tree depth first, each child ahead of its own descendants; the starting item is
// not included.
QList<QQuickItem *> itemsBelow(QQuickItem *item)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        found.append(child);
        found.append(itemsBelow(child));
    }
    return found;
}

// Gives the first match in that order, or null. The tree is walked afresh on each call, so a
// polled lookup notices items that have appeared or gone since.
QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    for (QQuickItem *item : itemsBelow(under)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

QVideoFrame solidFrame(const QColor &colour)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(160, 90), QVideoFrameFormat::Format_BGRA8888));
    // The pixels can be written only between map and unmap.
    frame.map(QVideoFrame::WriteOnly);
    for (int y = 0; y < 90; ++y) {
        // A row may be padded beyond its 160 * 4 = 640 bytes, so each one is located by the
        // frame's own stride.
        auto *line = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        // rgba() packs 0xAARRGGBB, which a little-endian machine stores as the bytes B, G, R, A,
        // the order the format wants.
        std::fill(line, line + 160, colour.rgba());
    }
    frame.unmap();
    return frame;
}
} // namespace

// The real root view in one window for every case. Nothing in this client shows the media layer; the later
// cases set the holders' flags as a platform with a floating player or a renderer would, to see what shows.
class TestGlobalMediaLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Theme::instance()->setAnimationDuration(0);
        // QImage::save does not create directories, so the one for the screenshots must exist
        // first.
        QDir().mkpath(KelvuTest::artifactsDir());
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The inline QML refers to this name, so it has to be set before the component is created.
        m_view.engine()->rootContext()->setContextProperty(QStringLiteral("fakeController"), &m_controller);
        QQmlComponent component(m_view.engine());
        component.setData("import Kelvu\nKelvuApp { controller: fakeController }\n",
                          QUrl(QStringLiteral("qrc:/test/app.qml")));
        m_root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_view.setContent(QUrl(), &component, m_root);
        m_view.resize(800, 900);
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view, KelvuTest::defaultTimeoutMs));
        m_layer = findItem(m_root, QStringLiteral("globalMediaLayer"));
        QVERIFY(m_layer);
    }
    void init()
    {
        // Qt drops this setting after each test function, hence its place in init(). Warnings from
        // loading the root view in initTestCase come before it and are not covered.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".+")));
    }
    void cleanup()
    {
        FloatingVideoController &holder = FloatingVideoController::instance();
        holder.m_visible = false;
        if (m_video)
            holder.detach(m_video.get());
        m_video.reset();
        DlnaCastController &cast = DlnaCastController::instance();
        cast.m_device.reset();
        // Resetting the device emits nothing by itself; the signal lets the cast bar follow before
        // the next case.
        Q_EMIT cast.changed();
        Navigator::instance()->popToRoot();
    }

    void theMediaLayerShowsNothing()
    {
        QVERIFY(m_layer->isVisible());
        // isVisible() also takes the ancestors into account, so an item inside a hidden parent
        // passes.
        for (QQuickItem *item : itemsBelow(m_layer))
            QVERIFY2(!item->isVisible(), qPrintable(item->objectName()));
        QCOMPARE(findItem(m_layer, QStringLiteral("dlnaCastStatusBar"))->height(), 0.0);
        QVERIFY(!FloatingVideoController::instance().isVisible());
        QVERIFY(!FloatingVideoController::instance().floats());
        QVERIFY(!DlnaCastController::instance().isConnected());
        // The pages stay reachable through the layer.
        QVERIFY(findItem(m_root, QStringLiteral("searchButton"))->isVisible());
    }

    // A loaded player's session alone shows nothing either.
    void anAttachedSessionStillShowsNothing()
    {
        attachVideo();
        QVERIFY(!findItem(m_layer, QStringLiteral("floatingVideoOverlay"))->isVisible());
    }

    void aVisibleSessionFloatsAboveThePages()
    {
        attachVideo();
        FloatingVideoController &holder = FloatingVideoController::instance();
        holder.m_visible = true;
        // The flag was written past any setter, so the QML learns of it only through this signal.
        Q_EMIT holder.changed();
        QQuickItem *window = findItem(m_layer, QStringLiteral("floatingVideoWindow"));
        QVERIFY(window->isVisible());
        // The window keeps 16:9, 280 * 9 / 16 = 157.5, and stands 12 from the right and bottom
        // edges, with its corner at (508, 730.5).
        QCOMPARE(window->mapRectToScene(QRectF(0, 0, window->width(), window->height())),
                 QRectF(800 - 12 - 280, 900 - 12 - 157.5, 280, 157.5));
        const QImage shot = m_view.grabWindow();
        shot.save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("floating_video_window.png")));
        // The picture, under the controls' gradient: reddish in the middle of the window's lower half.
        const QColor picture = shot.pixelColor(800 - 12 - 140 + 40, 900 - 12 - 40);
        // The sample lies at (688, 848), right of and below the window's centre, counted at a
        // device pixel ratio of 1. The frame's red leads its blue by 200, so a margin of 60 leaves
        // room for the darkening gradient.
        QVERIFY2(picture.red() > picture.blue() + 60, qPrintable(picture.name()));

        QQuickItem *expand = findItem(window, QStringLiteral("floatingExpand"));
        QVERIFY(expand->isVisible());
        tap(expand);
        QCOMPARE(Navigator::instance()->topRoute()->name(), QStringLiteral("VideoDetailPage"));
        // The id is that of the card given in attachVideo(), so the page opened is for the
        // floating video.
        QCOMPARE(Navigator::instance()->topRoute()->arguments().value(QStringLiteral("preview")).value<ContentPreview>().id(), 42);
    }

    void aConnectedRendererShowsTheCastBarAndItsRemote()
    {
        auto renderer = std::make_shared<RecordingDlnaRenderer>();
        DlnaCastController &cast = DlnaCastController::instance();
        cast.m_device = renderer;
        cast.m_title = QStringLiteral("<b>正在播放</b> 的视频");
        // 3725 seconds are 1 h, 2 min and 5 s, shown below as "1:02:05"; the position of 65
        // seconds has no hour part and reads "01:05".
        cast.m_duration = 3'725'000ms;
        cast.m_position = 65'000ms;
        Q_EMIT cast.changed();

        QQuickItem *bar = findItem(m_layer, QStringLiteral("dlnaCastStatusBar"));
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->height(), 62.0);
        QCOMPARE(bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height())), QRectF(12, 900 - 12 - 62, 800 - 24, 62));
        // 86 equals the bar's height of 62 plus twice the margin of 12.
        QCOMPARE(findItem(m_layer, QStringLiteral("floatingVideoOverlay"))->property("bottomInset").toDouble(), 86.0);
        QCOMPARE(findItem(bar, QStringLiteral("castTarget"))->property("text").toString(),
                 QStringLiteral("正在投屏到 客厅电视"));
        QCOMPARE(findItem(bar, QStringLiteral("castTitle"))->property("text").toString(), cast.title());
        m_view.grabWindow().save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("cast_status_bar.png")));

        tap(findItem(bar, QStringLiteral("castPlayPause")));
        // The command finishes asynchronously, so the state is polled before the sent commands are
        // compared.
        QTRY_VERIFY_WITH_TIMEOUT(cast.isPlaying(), KelvuTest::defaultTimeoutMs);
        QCOMPARE(renderer->sent, QStringList{QStringLiteral("play")});

        // The strip opens the remote control in a sheet.
        const QPointF onStrip = bar->mapToScene(QPointF(60, 31));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, onStrip.toPoint());
        QQuickItem *volume = nullptr;
        // The assignment inside the condition keeps the item once it is found. The search starts
        // at the window's content item because a popup lives in the overlay, outside the media
        // layer.
        QTRY_VERIFY_WITH_TIMEOUT((volume = findItem(m_view.contentItem(), QStringLiteral("remoteVolumeText"))), KelvuTest::defaultTimeoutMs);
        // Being visible is not enough while the sheet moves: the text's lower edge must also be
        // inside the 900 high window.
        QTRY_VERIFY_WITH_TIMEOUT(volume->isVisible() && volume->mapToScene(QPointF()).y() + volume->height() < 900, KelvuTest::defaultTimeoutMs);
        QCOMPARE(volume->property("text").toString(), QStringLiteral("70%"));
        QCOMPARE(findItem(m_view.contentItem(), QStringLiteral("remoteDurationText"))->property("text").toString(),
                 QStringLiteral("1:02:05"));
        QCOMPARE(findItem(m_view.contentItem(), QStringLiteral("remotePositionText"))->property("text").toString(),
                 QStringLiteral("01:05"));
        QCOMPARE(findItem(m_view.contentItem(), QStringLiteral("remoteDevice"))->property("text").toString(),
                 QStringLiteral("投屏设备：客厅电视"));
        // The sheet slides in; the picture is taken once it stands on the bottom edge.
        QQuickItem *sheet = popupItemOf(findItem(m_view.contentItem(), QStringLiteral("dragHandle")));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(sheet->y() + sheet->height() - 900) < 0.5, KelvuTest::defaultTimeoutMs);
        m_view.grabWindow().save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("cast_remote_control.png")));

        // "退出投屏" disconnects, then the sheet closes and goes.
        tap(findItem(m_view.contentItem(), QStringLiteral("remoteExit")));
        QTRY_VERIFY_WITH_TIMEOUT(!cast.isConnected(), KelvuTest::defaultTimeoutMs);
        // Waits until the item has left the tree, not merely been hidden; pointers into the sheet
        // must not be used after this.
        QTRY_VERIFY_WITH_TIMEOUT(!findItem(m_view.contentItem(), QStringLiteral("remoteVolumeText")), KelvuTest::defaultTimeoutMs);
        QVERIFY(!bar->isVisible());
        QCOMPARE(renderer->sent.last(), QStringLiteral("stop"));
    }

    void escapeClosesTheRemoteControl()
    {
        DlnaCastController &cast = DlnaCastController::instance();
        cast.m_device = std::make_shared<RecordingDlnaRenderer>();
        Q_EMIT cast.changed();
        QQuickItem *bar = findItem(m_layer, QStringLiteral("dlnaCastStatusBar"));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, bar->mapToScene(QPointF(60, 31)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view.contentItem(), QStringLiteral("remoteVolumeText")), KelvuTest::defaultTimeoutMs);
        QTest::keyClick(&m_view, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!findItem(m_view.contentItem(), QStringLiteral("remoteVolumeText")), KelvuTest::defaultTimeoutMs);
        // Closing the sheet must leave the cast itself running, unlike the exit button in the case
        // above.
        QVERIFY(cast.isConnected());
    }

private:
    void attachVideo()
    {
        // The test owns the player and the holder gets only a raw pointer, which cleanup() takes
        // back. The player is initialized before its sink receives a frame, so there is a picture
        // to show on attaching.
        m_video = std::make_unique<FakeVideoController>();
        KelvuTest::await(m_video->initialize(1000ms));
        m_video->videoSink()->setVideoFrame(solidFrame(QColor(230, 30, 30)));
        ContentPreview::Fields card;
        card.id = 42;
        card.title = QStringLiteral("小窗里的视频");
        card.type = ContentPreview::videoType;
        FloatingVideoController::instance().attach(FloatingVideoSession(m_video.get(), ContentPreview(card), std::nullopt));
    }
    // The item of the popup that holds this one: the child of the window's overlay.
    static QQuickItem *popupItemOf(QQuickItem *item)
    {
        // The overlay is matched by class name. With no overlay above, the climb ends at the
        // topmost item; a null item gives null.
        while (item && item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
            item = item->parentItem();
        return item;
    }
    void tap(QQuickItem *target)
    {
        // A failed check returns from this helper only: the case is marked as failed, but its
        // caller runs on.
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared ahead of the view, so it is destroyed after it and outlives the QML bound to it.
    FakeController m_controller;
    QQuickView m_view;
    QQuickItem *m_root = nullptr;
    QQuickItem *m_layer = nullptr;
    std::unique_ptr<FakeVideoController> m_video;
};

KELVU_GUI_TEST_MAIN(TestGlobalMediaLayer)
#include "tst_global_media_layer.moc"
