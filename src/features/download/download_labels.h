#pragma once

#include "core/download/download_part_task.h"
#include "core/download/download_status.h"
#include "core/download/download_task.h"
#include "core/theme/app_color_scheme.h"
#include "core/theme/app_palette.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The texts, colours and percentages of the download screens. The views only place them; every choice that
// depends on a task's state is made here.
class DownloadLabels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What a colour means on the download screens: finished, failed, running, anything else.
    enum Tone { Muted, Primary, Success, Error };
    Q_ENUM(Tone)

    // The opaque green of finished tasks and parts.
    static constexpr QRgb successColor = 0xFF4FA36C;

    struct Action
    {
        QString text;
        QString icon;   // file name in the feature's icon folder, without ".svg"
        QString action; // "pause", "resume", "retry", "cancel", "delete", "play" or "export"
    };

    struct Chip
    {
        QString text;
        Tone tone = Muted;
    };

    struct ButtonVisual
    {
        QString icon;
        QString label;
        Tone tone = Muted;
    };

    explicit DownloadLabels(QObject *parent = nullptr);
    static DownloadLabels *create(QQmlEngine *, QJSEngine *);

    // 0 while the total is unknown (0 or less), else downloaded / total within 0..1.
    static double progressOf(qint64 downloaded, qint64 total);
    // progress × 100 rounded to the nearest integer, halves away from zero.
    static int percentOf(double progress);

    // "失败" for a failure with a message, else the status's own label.
    static QString statusLabel(DownloadStatus status, const QString &errorMessage);
    static Tone statusTone(DownloadStatus status);
    // The buttons of a task card, left to right.
    static QList<Action> actionButtons(DownloadStatus status);
    // One chip of a task card's part row.
    static Chip partChip(const DownloadPartTask &part);
    // A part of an existing task as the picker shows it.
    static QString pickerPartLabel(const DownloadPartTask &part);
    // The line under a card's title row for a paused or failed task; empty for the others.
    static QString cardNote(const DownloadTask &task);

    // "512 B / 1.0 KB · 2.0 KB/s", the bytes alone while the total is unknown.
    static QString progressLine(qint64 downloaded, qint64 total, double speed);
    // "50%", or "--" while the total is unknown.
    static QString percentText(qint64 downloaded, qint64 total);

    // The download entry of a video page for the download of its quality, none when there is no task yet.
    static ButtonVisual buttonVisual(const std::optional<DownloadTask> &task);

    static QColor toneColor(Tone tone, const AppPalette &palette, const AppColorScheme &scheme);

    // ---- For QML ----
    Q_INVOKABLE static QString bytes(qint64 bytes);
    Q_INVOKABLE static QString progressLineOf(qint64 downloaded, qint64 total, double speed)
    {
        return progressLine(downloaded, total, speed);
    }
    Q_INVOKABLE static QString percentTextOf(qint64 downloaded, qint64 total) { return percentText(downloaded, total); }
    Q_INVOKABLE static double progressOfBytes(qint64 downloaded, qint64 total) { return progressOf(downloaded, total); }
    // task: a DownloadTaskView, or null for no task; gives {icon, label, tone}.
    Q_INVOKABLE static QVariantMap buttonVisualOf(const QVariant &task);
    Q_INVOKABLE static QColor colorOf(int tone, const AppPalette &palette, const AppColorScheme &scheme)
    {
        return toneColor(Tone(tone), palette, scheme);
    }
    // The same colour at 10 % opacity: the fill of chips and tags.
    Q_INVOKABLE static QColor fillOf(int tone, const AppPalette &palette, const AppColorScheme &scheme);
};
