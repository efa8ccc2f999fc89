/*
 * Feeds a DownloadEntryState from an in-memory task source and checks the label, the quality key
 * and the picker arguments it derives. Each put() stores a task and announces it, and the entry
 * looks its own task up again by quality key and video id. Most tests hand over the source, the id
 * and the qualities in that order and then read the entry at once, so its updates have to happen
 * synchronously. Two table tests check the label text and the key normalisation on their own.
 */
#include "core/download/download_task.h"
#include "features/video/actions/download_entry_state.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Tasks by id, changed by the test; every change announced like the download manager's stream.
class ScriptedTasks final : public DownloadTaskSource
{
public:
    // Keyed by the id that buildTaskId makes from quality key and video id, so one video can hold
    // a separate task per quality.
    QHash<QString, DownloadTask> tasks;
    // The quality keys asked for, in order. Tests compare its size before and after a step to tell
    // whether the entry queried the source again.
    QStringList lookups;

    std::optional<DownloadTask> findTask(const QString &qualityKey, qint64 videoId) const override
    {
        // The interface makes the lookup const, yet it has to be recorded. The cast is well
        // defined because the tests create their sources as non-const locals.
        const_cast<ScriptedTasks *>(this)->lookups.append(qualityKey);
        const auto found = tasks.constFind(DownloadTask::buildTaskId(qualityKey, videoId));
        return found == tasks.constEnd() ? std::nullopt : std::optional<DownloadTask>(*found);
    }
    // A second put() for the same key replaces the first task, which is how a test moves one
    // download through its states. The signal comes after the insert, so a listener that looks the
    // task up from its slot finds the new state.
    void put(const QString &key, DownloadStatus status, qint64 downloaded = 0, qint64 total = 0)
    {
        DownloadTask task;
        // Video 42 is fixed here, so an entry sees these tasks only after setVideoId(42).
        task.taskId = DownloadTask::buildTaskId(key, 42);
        task.videoId = 42;
        task.quality = key;
        task.status = status;
        task.downloadedBytes = downloaded;
        task.totalBytes = total;
        tasks.insert(task.taskId, task);
        Q_EMIT tasksChanged();
    }
};

QVariant quality(const QString &name, const QString &label, int part = 1)
{
    return QVariant::fromValue(VideoQuality(part, name, label, QStringLiteral("http://127.0.0.1:1/v.mp4")));
}

// The names are upper case while the tests store tasks under "720p" and "1080p", so a task is
// found only if the entry normalises the name into a key first.
QVariantList twoQualities()
{
    return {quality(QStringLiteral("720P"), QStringLiteral("清晰")), quality(QStringLiteral("1080P"), QStringLiteral("高清"))};
}

} // namespace

// The download entry against a scripted task stream: the state it shows, the quality it follows, and what the
// picker is opened with.
class TestDownloadEntryState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The entry follows the stream without doing anything itself: none, queued, downloading, done.
    void theButtonFollowsTheTaskStream()
    {
        ScriptedTasks source;
        DownloadEntryState entry;
        entry.setSource(&source);
        entry.setVideoId(42);
        entry.setQualities(twoQualities());
        QCOMPARE(entry.label(), QStringLiteral("下载"));
        // Created after the setup, so it counts just the changes that come from the stream.
        QSignalSpy changes(&entry, &DownloadEntryState::taskChanged);

        source.put(QStringLiteral("720p"), DownloadStatus::pending);
        QCOMPARE(entry.label(), QStringLiteral("排队中"));
        source.put(QStringLiteral("720p"), DownloadStatus::downloading, 37, 100);
        QCOMPARE(entry.label(), QStringLiteral("下载中 37%"));
        // A change of another quality's task leaves the button as it is.
        source.put(QStringLiteral("1080p"), DownloadStatus::failed);
        // Pending and downloading make two. The failed 1080p task was announced too, but the entry
        // follows 720p and must not signal for it.
        QCOMPARE(changes.size(), 2);
        source.put(QStringLiteral("720p"), DownloadStatus::completed, 100, 100);
        QCOMPARE(entry.label(), QStringLiteral("已下载"));
        QCOMPARE(changes.size(), 3);
    }

    // The playing quality decides; none playing means the first; a new record of the same name and label
    // asks nothing again.
    void theKeyFollowsTheQualityPlaying()
    {
        ScriptedTasks source;
        // Both tasks exist before the entry does, so no signal will announce them: the entry has
        // to look its task up by itself once it has source, id and qualities.
        source.put(QStringLiteral("720p"), DownloadStatus::paused);
        source.put(QStringLiteral("1080p"), DownloadStatus::downloading, 50, 200);
        DownloadEntryState entry;
        entry.setSource(&source);
        entry.setVideoId(42);
        entry.setQualities(twoQualities());
        QCOMPARE(entry.qualityKey(), QStringLiteral("720p"));
        QCOMPARE(entry.label(), QStringLiteral("已暂停"));

        // 50 of 200 bytes gives the 25% expected below. The change of quality alone must switch
        // both the key and the task shown.
        entry.setSelectedQuality(quality(QStringLiteral("1080P"), QStringLiteral("高清"), 2));
        QCOMPARE(entry.qualityKey(), QStringLiteral("1080p"));
        QCOMPARE(entry.label(), QStringLiteral("下载中 25%"));
        const qsizetype lookups = source.lookups.size();
        // Differs from the selected record in its part only, 1 instead of 2. Name and label are
        // equal, so the key is the same and the lookup count must stand still.
        entry.setSelectedQuality(quality(QStringLiteral("1080P"), QStringLiteral("高清"), 1));
        QCOMPARE(source.lookups.size(), lookups);

        const DownloadPickerSheet::Arguments picker = entry.pickerArguments();
        QCOMPARE(picker.qualities.size(), 2);
        // The picker gets the quality record with its original name, not the normalised key
        // "1080p".
        QCOMPARE(picker.initialQuality.name(), QStringLiteral("1080P"));
        QCOMPARE(picker.videoId, 42);
    }

    // The id as the row hands it: one past 2^53 stays whole; one that names no video looks up no task, and the
    // picker is handed 0, which it refuses.
    void theVideoIdAsTheRowHandsIt_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("read");
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double
        // would give 9007199254740992.
        QTest::newRow("past 2^53") << QStringLiteral("9007199254740993") << qint64(9007199254740993);
        // One more than the largest qint64, so it cannot be represented and reads as 0 instead of
        // wrapping to a negative id.
        QTest::newRow("past 64 bits") << QStringLiteral("9223372036854775808") << qint64(0);
        QTest::newRow("negative") << QStringLiteral("-5") << qint64(0);
        QTest::newRow("0") << QStringLiteral("0") << qint64(0);
        QTest::newRow("fraction") << QStringLiteral("12.5") << qint64(0);
        QTest::newRow("text") << QStringLiteral("abc") << qint64(0);
    }
    void theVideoIdAsTheRowHandsIt()
    {
        QFETCH(QString, id);
        QFETCH(qint64, read);
        ScriptedTasks source;
        DownloadEntryState entry;
        entry.setSource(&source);
        entry.setVideoId(id);
        entry.setQualities(twoQualities());
        QCOMPARE(entry.videoId(), read);
        // The source is queried exactly when the id is usable. The qualities are set by now, so a
        // missing lookup is down to the id and not to a missing key.
        QCOMPARE(source.lookups.isEmpty(), read == 0);
        QCOMPARE(entry.pickerArguments().videoId, read);
    }

    void theLabelOfEveryState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("label");
        QTest::newRow("pending") << int(DownloadStatus::pending) << qint64(0) << qint64(0) << "排队中";
        // 1 of 3 is 33.3 percent, shown without decimals.
        QTest::newRow("downloading") << int(DownloadStatus::downloading) << qint64(1) << qint64(3) << "下载中 33%";
        // With a total of 0 there is nothing to divide by, so the label stays at 0% however many
        // bytes have arrived.
        QTest::newRow("no total yet") << int(DownloadStatus::downloading) << qint64(500) << qint64(0) << "下载中 0%";
        // 12 of 10 would be 120 percent; the label stops at 100.
        QTest::newRow("past the total") << int(DownloadStatus::downloading) << qint64(12) << qint64(10) << "下载中 100%";
        QTest::newRow("paused") << int(DownloadStatus::paused) << qint64(0) << qint64(0) << "已暂停";
        QTest::newRow("completed") << int(DownloadStatus::completed) << qint64(0) << qint64(0) << "已下载";
        QTest::newRow("failed") << int(DownloadStatus::failed) << qint64(0) << qint64(0) << "下载失败";
        QTest::newRow("canceled") << int(DownloadStatus::canceled) << qint64(0) << qint64(0) << "已取消";
    }
    void theLabelOfEveryState()
    {
        QFETCH(int, status);
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(QString, label);
        DownloadTask task;
        task.status = DownloadStatus::Value(status);
        task.downloadedBytes = downloaded;
        task.totalBytes = total;
        QCOMPARE(DownloadEntryState::labelFor(task), label);
        // No task at all reads as the plain download label, which differs from the label of each
        // status in the table.
        QCOMPARE(DownloadEntryState::labelFor(std::nullopt), QStringLiteral("下载"));
    }

    // The entry's key is the one the downloads store a quality under, for the service's usual names.
    void theKeyOfAQuality_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::newRow("resolution in the name") << "1080P" << "高清" << "1080p";
        // The name holds no resolution here, so the key comes from the label.
        QTest::newRow("resolution in the label") << "高清" << "720P" << "720p";
        QTest::newRow("default name") << "默认清晰度" << "" << "default";
        QTest::newRow("latin name") << "HD" << "" << "hd";
    }
    void theKeyOfAQuality()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, key);
        DownloadEntryState entry;
        entry.setQualities({quality(name, label)});
        QCOMPARE(entry.qualityKey(), key);
        // Normalising a finished key must change nothing, or an entry and a download that
        // normalise a different number of times would disagree on the task id.
        QCOMPARE(DownloadTask::normalizeQualityKey(entry.qualityKey()), key);
    }
};

KELVU_TEST_MAIN(TestDownloadEntryState)
#include "tst_download_entry_state.moc"
