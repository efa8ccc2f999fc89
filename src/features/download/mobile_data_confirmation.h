#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class DownloadManager;

// The question a download asks before it uses a mobile network under "仅 Wi-Fi 下载": the picker's new
// download, and a resume or retry from a card or the picker, all ask it.
namespace MobileDataConfirmation {

inline const QString title = QStringLiteral("使用移动网络下载？");
inline const QString message =
    QStringLiteral("当前连接的是移动网络，且已开启“仅 Wi-Fi 下载”。继续下载将消耗手机流量，是否继续？");

// Runs the action; when the manager refuses it for the mobile network, asks, and on "仍然下载" runs it again
// with force, only while the owner is still there. True when it ran; false when the user said no, or the
// owner went meanwhile, and nothing was done. Any other failure passes on. Name the action before the co_await:
// GCC 12 destroys the captures of a lambda written in the co_await's own expression twice.
using Action = std::function<QCoro::Task<>(bool force)>;
QCoro::Task<bool> run(QObject *owner, DownloadManager &engine, Action action, bool force = false);

} // namespace MobileDataConfirmation
