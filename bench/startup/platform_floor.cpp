// The platform floor of the startup bench: what any Qt Quick program on this platform holds to show what the
// client's home shows, in a program that links only Qt. A 1280 x 720 window with Material controls and a
// screenful of Chinese text in the regular and the bold CJK weight; with "--clip <address>" it then plays that
// clip for 4 s in a video output and closes it again, as a reader's first video page does.
// Writes "frame us=<microseconds>" at its first frame and, with a clip, "clip-closed us=<microseconds>" once
// the clip's player is gone; then stays until it is ended, so that its resident memory can be read.

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {

void mark(const char *stage)
{
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    std::printf("%s us=%lld\n", stage, static_cast<long long>(now.count()));
    std::fflush(stdout);
}

const char *const document = R"(
import QtQuick
import QtQuick.Controls.Material
import QtMultimedia

Rectangle {
    id: root
    property url clip
    property bool playing: false
    // Set once the clip has played its time and its player is gone.
    property bool closed: false
    color: "white"

    readonly property var lines: [
        "今天的推荐内容已经更新，快来看看大家都在讨论什么吧。",
        "春日骑行记录：沿着江边一路向东，风景比想象中还要好看。",
        "新手也能学会的家常菜做法，十分钟就能端上桌的番茄炒蛋。",
        "关于城市夜景摄影的几点经验，三脚架和快门速度最重要。",
        "周末去山里露营，第一次自己搭帐篷，过程比想象中顺利。",
        "读书笔记：这本小说讲述了一个普通人在大时代里的选择。",
        "手工皮具入门教程，从选皮到缝线，一步一步慢慢来就好。",
        "把旧房间改造成书房，预算不多也能住得舒服又好看。"
    ]

    Column {
        anchors { fill: parent; margins: 16 }
        spacing: 8
        Row {
            spacing: 8
            Button { text: "首页"; highlighted: true }
            Button { text: "动态"; flat: true }
            Button { text: "消息"; flat: true }
            Button { text: "我的"; flat: true }
            TextField { width: 240; placeholderText: "搜索感兴趣的内容" }
        }
        TabBar {
            width: 480
            TabButton { text: "推荐" }
            TabButton { text: "排行" }
            TabButton { text: "分区" }
        }
        Repeater {
            model: 18
            Label {
                width: root.width - 32
                text: root.lines[index % root.lines.length] + root.lines[(index + 3) % root.lines.length]
                font.pixelSize: 15
                font.weight: index % 3 === 0 ? Font.Bold : Font.Normal
                elide: Text.ElideRight
            }
        }
    }

    Loader {
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        width: 480
        height: 270
        active: root.playing
        onActiveChanged: if (!active) root.closed = true
        sourceComponent: Item {
            MediaPlayer {
                id: player
                source: root.clip
                audioOutput: AudioOutput {}
                videoOutput: output
                Component.onCompleted: play()
            }
            VideoOutput { id: output; anchors.fill: parent }
            Timer {
                interval: 4000
                running: player.playbackState === MediaPlayer.PlayingState
                onTriggered: root.playing = false
            }
        }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption clip(QStringLiteral("clip"), QStringLiteral("Play this clip for 4 s."),
                                  QStringLiteral("address"));
    parser.addOption(clip);
    parser.process(application);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData(document, QUrl(QStringLiteral("qrc:/platform_floor.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.setGeometry(10, 10, 1280, 720);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] { mark("frame"); },
                     static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    if (parser.isSet(clip)) {
        root->setProperty("clip", QUrl(parser.value(clip)));
        // Once the first frame is out, as the client opens a video page after its home.
        QObject::connect(
            &view, &QQuickWindow::frameSwapped, root, [root] { root->setProperty("playing", true); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        auto *watch = new QTimer(root);
        QObject::connect(watch, &QTimer::timeout, root, [root, watch] {
            if (!root->property("closed").toBool())
                return;
            watch->stop();
            mark("clip-closed");
        });
        watch->start(10);
    }
    view.show();
    return application.exec();
}
