/*
 * Pins down how download states and byte counts turn into user-visible texts, tones, icons and
 * buttons. Each check is a pair of slots: Qt Test runs the one ending in _data first to fill a
 * table, then runs its partner once per row. QFETCH looks columns up by name and type, so a
 * renamed or retyped column has to change in both slots. Expected texts are spelled out literally,
 * which means that a change of wording in DownloadLabels needs the same change here.
 */
#include "features/download/download_labels.h"
#include "support/test_main.h"

#include <QtTest>

// Test table cells are stored by metatype, so the enum-like types used as columns are registered
// with it.
Q_DECLARE_METATYPE(DownloadStatus)
Q_DECLARE_METATYPE(DownloadLabels::Tone)

namespace {

// The byte counts default to zero because only the downloading rows depend on them.
DownloadPartTask part(int number, DownloadStatus status, qint64 downloaded = 0, qint64 total = 0)
{
    DownloadPartTask task;
    task.part = number;
    task.status = status;
    task.downloadedBytes = downloaded;
    task.totalBytes = total;
    return task;
}

// The fixed id plays no part in the expected values; rows differ by status, bytes and error
// message alone.
DownloadTask task(DownloadStatus status, qint64 downloaded = 0, qint64 total = 0, const QString &error = {})
{
    DownloadTask task;
    task.taskId = QStringLiteral("v1_1080p");
    task.status = status;
    task.downloadedBytes = downloaded;
    task.totalBytes = total;
    task.errorMessage = error;
    return task;
}

// Joins caption and action name, as in "暂停/pause", so that one list comparison covers both as well
// as the order of the buttons.
QStringList texts(const QList<DownloadLabels::Action> &actions)
{
    QStringList result;
    for (const DownloadLabels::Action &action : actions)
        result.append(action.text + u'/' + action.action);
    return result;
}

} // namespace

// The texts, colours and percentages the card, its chips, its progress line and the download button show.
class TestDownloadLabels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void percentsRoundHalvesAwayFromZero_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        // A total of zero or less means the size is unknown; the result is 0 percent whatever was
        // downloaded, with no division by the total.
        QTest::newRow("unknown total") << qint64(500) << qint64(0) << 0;
        QTest::newRow("negative total") << qint64(500) << qint64(-1) << 0;
        // 5 of 1000 is 0.5 percent and gives 1, while 4 of 1000 is 0.4 percent and gives 0.
        QTest::newRow("a half rounds up") << qint64(5) << qint64(1000) << 1;
        QTest::newRow("just below a half") << qint64(4) << qint64(1000) << 0;
        // 99.9 percent rounds to 100, so a reading of 100 does not prove that a download is
        // complete.
        QTest::newRow("999 of 1000 reads as 100") << qint64(999) << qint64(1000) << 100;
        // 1500 of 1000 would be 150 percent; the result stops at 100.
        QTest::newRow("more than the total is clamped") << qint64(1500) << qint64(1000) << 100;
    }
    void percentsRoundHalvesAwayFromZero()
    {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        // The two functions are tested as a chain, bytes to progress to percent, so it does not
        // matter here which of them clamps.
        QCOMPARE(DownloadLabels::percentOf(DownloadLabels::progressOf(downloaded, total)), percent);
    }

    void theProgressLineNamesBytesSpeedAndPercent_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("percent");
        // A zero speed and a zero total each drop their part of the line, leaving the downloaded
        // bytes alone. The percent text becomes "--" here, although percentOf gives 0 for the same
        // unknown total.
        QTest::newRow("nothing known") << qint64(0) << qint64(0) << 0.0 << QStringLiteral("0 B") << QStringLiteral("--");
        // Units step at 1024: 1024 bytes read as 1.0 KB, and 2048.7 bytes per second as 2.0 KB/s.
        QTest::newRow("half with a speed") << qint64(512) << qint64(1024) << 2048.7
                                           << QStringLiteral("512 B / 1.0 KB · 2.0 KB/s") << QStringLiteral("50%");
        // The fraction of a byte is cut off, not rounded: 100.9 shows as 100 B/s, not 101.
        QTest::newRow("unknown total with a speed")
            << qint64(2048) << qint64(0) << 100.9 << QStringLiteral("2.0 KB · 100 B/s") << QStringLiteral("--");
    }
    void theProgressLineNamesBytesSpeedAndPercent()
    {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(double, speed);
        QFETCH(QString, line);
        QFETCH(QString, percent);
        QCOMPARE(DownloadLabels::progressLine(downloaded, total, speed), line);
        QCOMPARE(DownloadLabels::percentText(downloaded, total), percent);
    }

    void theStatusLabelAndItsColour_data()
    {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("label");
        QTest::addColumn<DownloadLabels::Tone>("tone");
        QTest::addColumn<QString>("note");
        // The table's stream operator takes its type from the argument, so the enumerator is
        // converted to DownloadStatus to match the column's declared type.
        QTest::newRow("pending") << DownloadStatus(DownloadStatus::pending) << QString() << QStringLiteral("等待中")
                                 << DownloadLabels::Muted << QString();
        QTest::newRow("downloading") << DownloadStatus(DownloadStatus::downloading) << QString() << QStringLiteral("下载中")
                                     << DownloadLabels::Primary << QString();
        // The 1.0 KB comes from the 1024 bytes that the test slot gives to each task.
        QTest::newRow("paused") << DownloadStatus(DownloadStatus::paused) << QString() << QStringLiteral("已暂停")
                                << DownloadLabels::Muted << QStringLiteral("已下载 1.0 KB，点击继续从断点恢复");
        QTest::newRow("completed") << DownloadStatus(DownloadStatus::completed) << QString() << QStringLiteral("已下载")
                                   << DownloadLabels::Success << QString();
        // With a message, the label shrinks to "失败" and the note carries the message itself.
        QTest::newRow("failed with a message") << DownloadStatus(DownloadStatus::failed) << QStringLiteral("网络连接已断开")
                                               << QStringLiteral("失败") << DownloadLabels::Error
                                               << QStringLiteral("网络连接已断开");
        // Without a message, the label is the longer "下载失败" and the note falls back to a general
        // request to retry.
        QTest::newRow("failed without a message") << DownloadStatus(DownloadStatus::failed) << QString()
                                                  << QStringLiteral("下载失败") << DownloadLabels::Error
                                                  << QStringLiteral("下载失败，请重试");
        QTest::newRow("canceled") << DownloadStatus(DownloadStatus::canceled) << QString() << QStringLiteral("已取消")
                                  << DownloadLabels::Muted << QString();
    }
    void theStatusLabelAndItsColour()
    {
        QFETCH(DownloadStatus, status);
        QFETCH(QString, error);
        QFETCH(QString, label);
        QFETCH(DownloadLabels::Tone, tone);
        QFETCH(QString, note);
        QCOMPARE(DownloadLabels::statusLabel(status, error), label);
        QCOMPARE(DownloadLabels::statusTone(status), tone);
        // All rows get 1024 of 4096 bytes, yet only the paused note mentions them; the others
        // depend on status and error.
        QCOMPARE(DownloadLabels::cardNote(task(status, 1024, 4096, error)), note);
    }

    void eachStatusHasItsButtons_data()
    {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QStringList>("buttons");
        // Unfinished downloads offer cancel, while completed, failed and canceled ones offer
        // delete instead.
        const QStringList running{QStringLiteral("暂停/pause"), QStringLiteral("取消/cancel")};
        const QStringList stopped{QStringLiteral("重试/retry"), QStringLiteral("删除/delete")};
        QTest::newRow("pending") << DownloadStatus(DownloadStatus::pending) << running;
        QTest::newRow("downloading") << DownloadStatus(DownloadStatus::downloading) << running;
        QTest::newRow("paused") << DownloadStatus(DownloadStatus::paused)
                                << QStringList{QStringLiteral("继续/resume"), QStringLiteral("取消/cancel")};
        QTest::newRow("completed") << DownloadStatus(DownloadStatus::completed)
                                   << QStringList{QStringLiteral("播放/play"), QStringLiteral("导出/export"),
                                                  QStringLiteral("删除/delete")};
        QTest::newRow("failed") << DownloadStatus(DownloadStatus::failed) << stopped;
        QTest::newRow("canceled") << DownloadStatus(DownloadStatus::canceled) << stopped;
    }
    void eachStatusHasItsButtons()
    {
        QFETCH(DownloadStatus, status);
        QFETCH(QStringList, buttons);
        // The lists are compared in order, so swapping two buttons fails the row.
        QCOMPARE(texts(DownloadLabels::actionButtons(status)), buttons);
    }

    void partChipsOnTheCardAndInThePicker_data()
    {
        QTest::addColumn<DownloadPartTask>("part");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<DownloadLabels::Tone>("tone");
        QTest::addColumn<QString>("picker");
        QTest::newRow("completed") << part(1, DownloadStatus::completed) << QStringLiteral("P1 ✓")
                                   << DownloadLabels::Success << QStringLiteral("P1 ✓");
        QTest::newRow("paused") << part(2, DownloadStatus::paused) << QStringLiteral("P2 已暂停")
                                << DownloadLabels::Muted << QStringLiteral("P2 已暂停");
        // Pending is the one status where the two texts differ: "等待" on the card, "排队中" in the
        // picker.
        QTest::newRow("pending") << part(3, DownloadStatus::pending) << QStringLiteral("P3 等待")
                                 << DownloadLabels::Muted << QStringLiteral("P3 排队中");
        // 125 of 1000 is 12.5 percent and must read 13; truncating or rounding halves to even
        // would give 12.
        QTest::newRow("downloading, a half up") << part(4, DownloadStatus::downloading, 125, 1000)
                                                << QStringLiteral("P4 13%") << DownloadLabels::Primary
                                                << QStringLiteral("P4 13%");
        // An unknown size shows as 0% on a chip, unlike the progress line's "--".
        QTest::newRow("downloading, unknown size") << part(5, DownloadStatus::downloading, 125, 0)
                                                   << QStringLiteral("P5 0%") << DownloadLabels::Primary
                                                   << QStringLiteral("P5 0%");
        QTest::newRow("failed") << part(6, DownloadStatus::failed) << QStringLiteral("P6 失败")
                                << DownloadLabels::Error << QStringLiteral("P6 失败");
        QTest::newRow("canceled") << part(7, DownloadStatus::canceled) << QStringLiteral("P7 已取消")
                                  << DownloadLabels::Muted << QStringLiteral("P7 已取消");
    }
    void partChipsOnTheCardAndInThePicker()
    {
        // The fetched variable takes its column's name and so hides the part() helper within this
        // slot.
        QFETCH(DownloadPartTask, part);
        QFETCH(QString, chip);
        QFETCH(DownloadLabels::Tone, tone);
        QFETCH(QString, picker);
        const DownloadLabels::Chip made = DownloadLabels::partChip(part);
        QCOMPARE(made.text, chip);
        QCOMPARE(made.tone, tone);
        QCOMPARE(DownloadLabels::pickerPartLabel(part), picker);
    }

    void theDownloadButtonInItsSevenStates_data()
    {
        QTest::addColumn<std::optional<DownloadTask>>("task");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<DownloadLabels::Tone>("tone");
        // The empty optional stands for a video with no download task; the six statuses make up
        // the other states.
        QTest::newRow("no task") << std::optional<DownloadTask>() << QStringLiteral("download")
                                 << QStringLiteral("下载") << DownloadLabels::Muted;
        QTest::newRow("pending") << std::optional(task(DownloadStatus::pending)) << QStringLiteral("hourglass")
                                 << QStringLiteral("排队中") << DownloadLabels::Muted;
        // Icon and tone follow the status, not the percentage: 999 of 1000 rounds to 100% but
        // still shows as downloading.
        QTest::newRow("999 of 1000 is not done") << std::optional(task(DownloadStatus::downloading, 999, 1000))
                                                 << QStringLiteral("downloading") << QStringLiteral("下载中 100%")
                                                 << DownloadLabels::Primary;
        QTest::newRow("paused") << std::optional(task(DownloadStatus::paused)) << QStringLiteral("pause_circle")
                                << QStringLiteral("已暂停") << DownloadLabels::Muted;
        QTest::newRow("completed") << std::optional(task(DownloadStatus::completed))
                                   << QStringLiteral("check_circle") << QStringLiteral("已下载")
                                   << DownloadLabels::Success;
        QTest::newRow("failed") << std::optional(task(DownloadStatus::failed)) << QStringLiteral("error_outline")
                                << QStringLiteral("下载失败") << DownloadLabels::Error;
        QTest::newRow("canceled") << std::optional(task(DownloadStatus::canceled))
                                  << QStringLiteral("replay_circle") << QStringLiteral("已取消")
                                  << DownloadLabels::Muted;
    }
    void theDownloadButtonInItsSevenStates()
    {
        // Hides the task() helper in this slot, as the variable must be named like the column.
        QFETCH(std::optional<DownloadTask>, task);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QFETCH(DownloadLabels::Tone, tone);
        const DownloadLabels::ButtonVisual visual = DownloadLabels::buttonVisual(task);
        QCOMPARE(visual.icon, icon);
        QCOMPARE(visual.label, label);
        QCOMPARE(visual.tone, tone);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included at the
// end.
KELVU_TEST_MAIN(TestDownloadLabels)
#include "tst_download_labels.moc"
