/*
 * Pins down how a download task names itself, measures its progress and passes through its stored
 * map. Data slots feed rows to the slot of the same name, which compares results with literal
 * expectations. The map tests go both ways: toMap() output is checked key by key, then sent
 * through JSON text and fromMap() and compared with its source. Bad input takes two paths: a
 * mistyped number in the task itself throws, while trouble in the parts list only raises the
 * damaged flag. No state is shared between tests; sampleTask() builds a fresh task on each call.
 */
#include "core/download/download_exception.h"
#include "core/download/download_request.h"
#include "core/download/download_task.h"
#include "core/common/value_converters.h"
#include "support/test_main.h"

namespace {

// JSON fixtures are written with single quotes.
Json json(const char *text)
{
    // Every apostrophe becomes a double quote, so a fixture cannot hold a literal one. The parse
    // result is dereferenced directly, which makes valid JSON a precondition; damaged text belongs
    // inside a string value such as parts_json.
    return *JsonText::parse(QByteArray(text).replace('\'', '"'));
}

// Expected times are built in local time because the map stores created_at and updated_at without
// an offset, as mapsHaveTheFileShape() shows.
QDateTime local(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

// The totals agree with the parts: 500 + 200 = 700 bytes downloaded, 1000 + 2000 = 3000 expected.
// The title holds double quotes and Chinese text, so a round trip has to escape and encode them.
// Task and parts all differ in status, so mixing them up shows.
DownloadTask sampleTask()
{
    DownloadTask task;
    task.taskId = QStringLiteral("v42_1080p");
    task.videoId = 42;
    task.title = QStringLiteral("春日 \"特辑\"");
    task.cover = QStringLiteral("https://cdn.example/c.jpg");
    task.quality = QStringLiteral("1080p");
    task.qualityLabel = QStringLiteral("超清 1080P");
    task.status = DownloadStatus::downloading;
    task.downloadedBytes = 700;
    task.totalBytes = 3000;
    // 42 ms needs a leading zero in the text form (.042), and 999 ms would show any rounding up
    // into the next day.
    task.createdAt = local(2026, 3, 1, 9, 5, 7, 42);
    task.updatedAt = local(2026, 3, 2, 23, 59, 59, 999);
    task.errorMessage = QStringLiteral("下载失败（HTTP 500）");
    task.speedBytesPerSecond = 1234.5;
    task.parts = {
        {1, QStringLiteral("https://v.example/1.flv"), QStringLiteral("/d/42/p1_1080p.flv"),
         QStringLiteral("/d/42/p1_1080p.flv.part"), 500, 1000, DownloadStatus::completed, QString()},
        {2, QStringLiteral("https://v.example/2.flv"), QStringLiteral("/d/42/p2_1080p.flv"),
         QStringLiteral("/d/42/p2_1080p.flv.part"), 200, 2000, DownloadStatus::paused, QStringLiteral("断开")},
    };
    return task;
}

// Returns the keys in iteration order, so comparing the result with a list also checks the order
// in which toMap() wrote them.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(JsonText::toQString(it.key()));
    return keys;
}

} // namespace

// Qt Test calls a _data slot first and then runs the slot without the suffix once per row,
// fetching columns by name; a column renamed on one side only fails at QFETCH.
class TestDownloadTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusesKeepTheirNamesAndLabels_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("pending") << int(DownloadStatus::pending) << "pending" << "等待中";
        QTest::newRow("downloading") << int(DownloadStatus::downloading) << "downloading" << "下载中";
        QTest::newRow("paused") << int(DownloadStatus::paused) << "paused" << "已暂停";
        QTest::newRow("completed") << int(DownloadStatus::completed) << "completed" << "已下载";
        QTest::newRow("failed") << int(DownloadStatus::failed) << "failed" << "下载失败";
        QTest::newRow("canceled") << int(DownloadStatus::canceled) << "canceled" << "已取消";
    }
    void statusesKeepTheirNamesAndLabels()
    {
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(QString, label);
        const DownloadStatus value = DownloadStatus::Value(status);
        QCOMPARE(value.storageName(), name);
        QCOMPARE(value.label(), label);
        QCOMPARE(value.toString(), QStringLiteral("DownloadStatus.") + name);
        QCOMPARE(int(DownloadStatus::fromStorageName(name)), status);
        // Using the number as an index only works while values() lists the statuses in ascending
        // order from 0 without gaps.
        QCOMPARE(int(DownloadStatus::values().at(status)), status);
    }

    // Names match exactly, without case folding or trimming, so "Completed" and " paused" fall
    // back to pending like an unknown word instead of raising an error.
    void unknownStorageNamesArePending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("other case") << QStringLiteral("Completed");
        QTest::newRow("padded") << QStringLiteral(" paused");
        QTest::newRow("unknown") << QStringLiteral("done");
    }
    void unknownStorageNamesArePending()
    {
        QFETCH(QString, name);
        QCOMPARE(int(DownloadStatus::fromStorageName(name)), int(DownloadStatus::pending));
    }

    void errorKindsReadAsText()
    {
        QCOMPARE(DownloadErrorKind(DownloadErrorKind::notFound).toString(), QStringLiteral("DownloadErrorKind.notFound"));
        const DownloadException error(QStringLiteral("磁盘写入失败：满"), DownloadErrorKind::disk);
        QCOMPARE(error.message(), QStringLiteral("磁盘写入失败：满"));
        QCOMPARE(int(error.kind()), int(DownloadErrorKind::disk));
    }

    // Normalizing lowers the case and drops spaces, punctuation and Chinese characters:
    // "4K@60-fps" loses @ and - and becomes "4k60fps". If nothing remains, as with "超清" or an
    // empty text, the key is "default".
    void normalizesQualityKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("padded upper case") << QStringLiteral(" 1080P ") << QStringLiteral("1080p");
        QTest::newRow("words") << QStringLiteral("HD 720p") << QStringLiteral("hd720p");
        QTest::newRow("punctuation") << QStringLiteral("4K@60-fps") << QStringLiteral("4k60fps");
        QTest::newRow("Chinese only") << QStringLiteral("超清") << QStringLiteral("default");
        QTest::newRow("empty") << QString() << QStringLiteral("default");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000480P\u3000") << QStringLiteral("480p");
    }
    void normalizesQualityKeys()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(DownloadTask::normalizeQualityKey(text), key);
    }

    void derivesQualityKeysFromLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::newRow("label carries it") << QStringLiteral("超清") << QStringLiteral("1080P") << QStringLiteral("1080p");
        QTest::newRow("bare digits") << QStringLiteral("1080") << QString() << QStringLiteral("1080p");
        QTest::newRow("digits and words") << QStringLiteral("720P 高清") << QString() << QStringLiteral("720p");
        // A resolution in the label beats a name without one: "4K" alone would normalize to "4k",
        // but "2160p60" supplies 2160p, and the frame rate after the p is dropped.
        QTest::newRow("frame rate after") << QStringLiteral("4K") << QStringLiteral("2160p60") << QStringLiteral("2160p");
        // Five digits are not taken for a resolution, so no p is added and the plain normalized
        // text stays as the key.
        QTest::newRow("five digits") << QStringLiteral("12345") << QString() << QStringLiteral("12345");
        QTest::newRow("label only") << QString() << QStringLiteral("HD") << QStringLiteral("hd");
        QTest::newRow("Chinese name only") << QStringLiteral("流畅") << QString() << QStringLiteral("default");
        QTest::newRow("nothing") << QString() << QString() << QStringLiteral("default");
        QTest::newRow("space before p") << QStringLiteral("480 p") << QString() << QStringLiteral("480p");
        // With a resolution on both sides the name is tried first, so the label's 1080p is
        // ignored.
        QTest::newRow("name wins over label") << QStringLiteral("360P") << QStringLiteral("1080P") << QStringLiteral("360p");
    }
    void derivesQualityKeysFromLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QCOMPARE(DownloadTask::qualityKeyFromLabels(name, label), key);
    }

    void buildsTaskIds_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<qint64>("videoId");
        QTest::addColumn<QString>("taskId");
        // The id is "v", the video id, an underscore and the normalized quality key. A missing
        // quality still gets a suffix, because its key is "default".
        QTest::newRow("resolution") << QStringLiteral("1080P") << 123LL << QStringLiteral("v123_1080p");
        QTest::newRow("no quality") << QString() << 7LL << QStringLiteral("v7_default");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; an id passing through floating
        // point would come out as 9007199254740992 and fail here.
        QTest::newRow("large id") << QStringLiteral("hd") << 9007199254740993LL << QStringLiteral("v9007199254740993_hd");
    }
    void buildsTaskIds()
    {
        QFETCH(QString, quality);
        QFETCH(qint64, videoId);
        QFETCH(QString, taskId);
        QCOMPARE(DownloadTask::buildTaskId(quality, videoId), taskId);
        // A request has to arrive at the same id as the static builder, otherwise one video and
        // quality would have two ids.
        DownloadRequest request;
        request.videoId = videoId;
        request.quality = quality;
        QCOMPARE(request.taskId(), taskId);
    }

    // A total of 0 or -1 yields 0.0, which avoids a division by zero and a negative ratio; 150 of
    // 100 bytes is capped at 1.0 instead of giving 1.5.
    void progressStaysWithinBounds_data()
    {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        QTest::newRow("no total") << 10LL << 0LL << 0.0;
        QTest::newRow("unknown total") << 10LL << -1LL << 0.0;
        QTest::newRow("half") << 50LL << 100LL << 0.5;
        QTest::newRow("more than expected") << 150LL << 100LL << 1.0;
    }
    void progressStaysWithinBounds()
    {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(double, progress);
        DownloadTask task;
        task.downloadedBytes = downloaded;
        task.totalBytes = total;
        QCOMPARE(task.progress(), progress);
        DownloadPartTask part;
        part.downloadedBytes = downloaded;
        part.totalBytes = total;
        QCOMPARE(part.progress(), progress);
    }

    void mapsHaveTheFileShape()
    {
        DownloadTask task = sampleTask();
        // An absent cover must appear as an explicit null; leaving its key out would fail the key
        // list below.
        task.cover.reset();
        const Json map = task.toMap();
        QCOMPARE(keysOf(map), (QStringList{"task_id", "video_id", "title", "cover", "quality", "quality_label",
                                           "status", "downloaded_bytes", "total_bytes", "error_message",
                                           "created_at", "updated_at", "parts_json"}));
        QVERIFY(map["cover"].is_null());
        QVERIFY(map["video_id"].is_number_integer());
        QCOMPARE(asText(map["status"]), QStringLiteral("downloading"));
        QCOMPARE(asText(map["created_at"]), QStringLiteral("2026-03-01T09:05:07.042"));
        QCOMPARE(asText(map["updated_at"]), QStringLiteral("2026-03-02T23:59:59.999"));
        QVERIFY(!map.contains("speed_bytes_per_second"));

        // The parts are JSON text inside a string, not a nested array, so reading them takes a
        // second parse.
        QVERIFY(map["parts_json"].is_string());
        const std::optional<Json> parts = JsonText::parse(asText(map["parts_json"]));
        QVERIFY(parts && parts->is_array() && parts->size() == 2);
        QCOMPARE(keysOf((*parts)[0]), (QStringList{"part", "source_url", "file_path", "temp_file_path",
                                                   "downloaded_bytes", "total_bytes", "status", "error_message"}));
        QCOMPARE(asText((*parts)[1]["status"]), QStringLiteral("paused"));
    }

    void mapsReadBackWhatWasWritten_data()
    {
        QTest::addColumn<bool>("withCover");
        QTest::newRow("with cover") << true;
        QTest::newRow("without cover") << false;
    }
    void mapsReadBackWhatWasWritten()
    {
        QFETCH(bool, withCover);
        DownloadTask task = sampleTask();
        if (!withCover)
            task.cover.reset();
        // Through the text of the file, as a restart reads it.
        const Json stored = *JsonText::parse(JsonText::dumpUtf8(task.toMap()));
        // Starts as true so that the check fails unless fromMap() actually writes false.
        bool damaged = true;
        const DownloadTask read = DownloadTask::fromMap(stored, &damaged);
        QVERIFY(!damaged);

        // Two fields do not survive the trip: the speed is not stored and returns as 0, and a
        // cover without a value is written as null but returns as an empty string, not as an empty
        // optional.
        DownloadTask expected = task;
        expected.speedBytesPerSecond = 0;
        if (!withCover)
            expected.cover = QString();
        QCOMPARE(read.toString(), expected.toString());
        QCOMPARE(read.createdAt, expected.createdAt);
        QVERIFY(read == expected);
    }

    void readsFieldsTolerantly_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<qint64>("videoId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDateTime>("createdAt");
        // A missing or unparsable time becomes 1970-01-01 00:00 in local time, not in UTC; the two
        // differ by the zone's offset.
        const QDateTime epoch = local(1970, 1, 1, 0, 0, 0, 0);
        const QDateTime march = local(2026, 3, 1, 9, 5, 7, 42);
        QTest::newRow("empty map") << QByteArray("{}") << 0LL << int(DownloadStatus::pending) << QString() << epoch;
        QTest::newRow("real id truncated") << QByteArray("{'video_id':12.9}") << 12LL << int(DownloadStatus::pending)
                                           << QString() << epoch;
        QTest::newRow("numeric text id") << QByteArray("{'video_id':'12'}") << 12LL << int(DownloadStatus::pending)
                                         << QString() << epoch;
        QTest::newRow("unknown status") << QByteArray("{'status':'finished'}") << 0LL << int(DownloadStatus::pending)
                                        << QString() << epoch;
        QTest::newRow("null fields") << QByteArray("{'video_id':null,'title':null,'status':null}") << 0LL
                                     << int(DownloadStatus::pending) << QString() << epoch;
        QTest::newRow("number as title") << QByteArray("{'title':42,'status':'failed'}") << 0LL
                                         << int(DownloadStatus::failed) << QStringLiteral("42") << epoch;
        QTest::newRow("local time") << QByteArray("{'created_at':'2026-03-01T09:05:07.042'}") << 0LL
                                    << int(DownloadStatus::pending) << QString() << march;
        QTest::newRow("microseconds") << QByteArray("{'created_at':'2026-03-01T09:05:07.042517'}") << 0LL
                                      << int(DownloadStatus::pending) << QString() << march;
        // 01:05:07 UTC is 09:05:07 local time only in a zone eight hours ahead of UTC, so this row
        // relies on such a zone being in force during the run.
        QTest::newRow("utc time") << QByteArray("{'created_at':'2026-03-01T01:05:07.042Z'}") << 0LL
                                  << int(DownloadStatus::pending) << QString() << march;
        QTest::newRow("unparsable time") << QByteArray("{'created_at':'yesterday'}") << 0LL
                                         << int(DownloadStatus::pending) << QString() << epoch;
    }
    void readsFieldsTolerantly()
    {
        QFETCH(QByteArray, map);
        QFETCH(qint64, videoId);
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QDateTime, createdAt);
        const DownloadTask task = DownloadTask::fromMap(json(map.constData()));
        QCOMPARE(task.videoId, videoId);
        QCOMPARE(int(task.status), status);
        QCOMPARE(task.title, title);
        QCOMPARE(task.createdAt, createdAt);
        // Without a cover in the map the optional is still engaged and holds an empty string, not
        // std::nullopt.
        QCOMPARE(task.cover, std::optional<QString>(QString()));
        QCOMPARE(task.speedBytesPerSecond, 0.0);
    }

    // Tolerance ends where a value cannot be read as a number: the text '12' passes in
    // readsFieldsTolerantly(), but 'abc', a bool or a list throws KelvuError instead of turning
    // into 0.
    void mistypedNumbersAreErrors_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::newRow("word as id") << QByteArray("{'video_id':'abc'}");
        QTest::newRow("bool as bytes") << QByteArray("{'downloaded_bytes':true}");
        QTest::newRow("list as total") << QByteArray("{'total_bytes':[1]}");
    }
    void mistypedNumbersAreErrors()
    {
        QFETCH(QByteArray, map);
        QVERIFY_THROWS_EXCEPTION(KelvuError, DownloadTask::fromMap(json(map.constData())));
    }

    void readsPartsTolerantly_data()
    {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<bool>("damaged");
        // Absent, empty and "[]" all mean a task without parts and are no damage; the flag is for
        // content that is not a readable list of parts.
        QTest::newRow("no parts_json") << QByteArray("{}") << QList<int>{} << false;
        QTest::newRow("empty parts_json") << QByteArray("{'parts_json':''}") << QList<int>{} << false;
        QTest::newRow("empty list") << QByteArray("{'parts_json':'[]'}") << QList<int>{} << false;
        QTest::newRow("invalid JSON") << QByteArray("{'parts_json':'[{'}") << QList<int>{} << true;
        QTest::newRow("not a list") << QByteArray("{'parts_json':'{}'}") << QList<int>{} << true;
        QTest::newRow("nested list instead of text")
            << QByteArray("{'parts_json':[{'part':1}]}") << QList<int>{} << true;
        // json() turns each backslash and apostrophe into an escaped double quote, which the outer
        // parse unwraps into the quotes of the inner JSON. One part with a mistyped number
        // discards the whole list, including the sound part 1.
        QTest::newRow("mistyped part") << QByteArray("{'parts_json':'[{\\'part\\':1},{\\'total_bytes\\':\\'x\\'}]'}")
                                       << QList<int>{} << true;
        QTest::newRow("part number missing") << QByteArray("{'parts_json':'[{}]'}") << QList<int>{1} << false;
        QTest::newRow("sorted by number")
            << QByteArray("{'parts_json':'[{\\'part\\':3},{\\'part\\':1},{\\'part\\':2}]'}") << QList<int>{1, 2, 3}
            << false;
        // An element that is no object is dropped alone: part 2 stays, 7 goes, and the loss is
        // still flagged.
        QTest::newRow("non-object skipped")
            << QByteArray("{'parts_json':'[{\\'part\\':2},7]'}") << QList<int>{2} << true;
    }
    void readsPartsTolerantly()
    {
        QFETCH(QByteArray, map);
        QFETCH(QList<int>, parts);
        QFETCH(bool, damaged);
        // Set to the opposite of the expected value, so a flag that fromMap() leaves untouched
        // fails the comparison.
        bool seenDamage = !damaged;
        const DownloadTask task = DownloadTask::fromMap(json(map.constData()), &seenDamage);
        QList<int> numbers;
        for (const DownloadPartTask &part : task.parts)
            numbers.append(part.part);
        QCOMPARE(numbers, parts);
        QCOMPARE(seenDamage, damaged);
        QCOMPARE(task.totalPartCount(), int(parts.size()));
    }

    void copiesKeepIdentity()
    {
        const DownloadTask task = sampleTask();
        const QDateTime later = task.updatedAt.addSecs(60);
        // Only the named members replace values; the rest is carried over. An empty list is a
        // value of its own and clears the parts, unlike leaving .parts out. The new updatedAt is
        // passed as a separate argument.
        const DownloadTask copy = task.copyWith(later, {.status = DownloadStatus::paused, .parts = QList<DownloadPartTask>{}});
        QCOMPARE(copy.updatedAt, later);
        QCOMPARE(int(copy.status), int(DownloadStatus::paused));
        QVERIFY(copy.parts.isEmpty());
        QCOMPARE(copy.downloadedBytes, task.downloadedBytes);
        QCOMPARE(copy.createdAt, task.createdAt);
        QCOMPARE(copy.taskId, task.taskId);
        QCOMPARE(copy.errorMessage, task.errorMessage);

        // Zero and an empty string are replacements too, not signs for "unchanged": 200 bytes
        // become 0 and the text "断开" is cleared, while number and source stay.
        const DownloadPartTask part = task.parts.at(1).copyWith({.downloadedBytes = 0, .errorMessage = QString()});
        QCOMPARE(part.part, 2);
        QCOMPARE(part.downloadedBytes, 0LL);
        QVERIFY(part.errorMessage.isEmpty());
        QCOMPARE(part.sourceUrl, task.parts.at(1).sourceUrl);
    }

    void textFormsForDiagnostics()
    {
        // A part reads as P, its number, status and bytes, and the error text closes the line.
        // Title, cover and source addresses do not appear.
        QCOMPARE(sampleTask().toString(),
                 QStringLiteral("DownloadTask(v42_1080p, DownloadStatus.downloading, 700/3000, parts=[P1:DownloadStatus."
                                "completed(500/1000), P2:DownloadStatus.paused(200/2000)], err=下载失败（HTTP 500）)"));
    }
};

// The .moc file is included after the class because Q_OBJECT sits in a .cpp file; without it the
// class's meta-object code would not be built in.
KELVU_TEST_MAIN(TestDownloadTask)
#include "tst_download_task.moc"
