/*
 * Checks how rangedReply cuts a ten-byte body to the range header of a GET. The rows fall into
 * three outcomes: 206 with a slice and its place in the whole, 416 with no bytes when nothing can
 * be selected, and 200 with the full body when the header is absent or passed over.
 */
#include "fake_service/range_reply.h"
#include "support/test_main.h"

class TestRangeReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersByteRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");

        const QByteArray all = "0123456789";
        QTest::newRow("no range") << QByteArray() << 200 << all << QByteArray();
        QTest::newRow("open from zero") << QByteArray("bytes=0-") << 206 << all << QByteArray("bytes 0-9/10");
        QTest::newRow("closed") << QByteArray("bytes=2-5") << 206 << QByteArray("2345") << QByteArray("bytes 2-5/10");
        QTest::newRow("end past the size") << QByteArray("bytes=7-100") << 206 << QByteArray("789")
                                           << QByteArray("bytes 7-9/10");
        // A suffix counts from the end: 10 - 3 = 7, so bytes 7 to 9 answer; one longer than the
        // body starts at 0.
        QTest::newRow("suffix") << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("suffix longer than the body") << QByteArray("bytes=-30") << 206 << all
                                                     << QByteArray("bytes 0-9/10");
        // The last offset is 9, so a start of 10 selects nothing.
        QTest::newRow("start at the size") << QByteArray("bytes=10-") << 416 << QByteArray()
                                           << QByteArray("bytes */10");
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 416 << QByteArray() << QByteArray("bytes */10");
        QTest::newRow("reversed is ignored") << QByteArray("bytes=5-2") << 200 << all << QByteArray();
        QTest::newRow("several ranges are ignored") << QByteArray("bytes=0-1,4-5") << 200 << all << QByteArray();
        QTest::newRow("other unit is ignored") << QByteArray("items=0-1") << 200 << all << QByteArray();
    }
    void answersByteRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);

        FakeRequest request;
        request.method = "GET";
        // An empty column leaves the header out, so that row tests absence, not an empty value.
        if (!range.isEmpty())
            request.headers.append({QByteArrayLiteral("range"), range});
        const FakeReply reply = rangedReply(request, QByteArrayLiteral("0123456789"), "video/mp4");

        // A FakeRequest around the reply's headers lends its header() lookup; for the 200 rows an
        // absent Content-Range must read as empty.
        FakeRequest asHeaders;
        asHeaders.headers = reply.headers;
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        QCOMPARE(asHeaders.header("Content-Range"), contentRange);
        QCOMPARE(asHeaders.header("Accept-Ranges"), QByteArray("bytes"));
    }
};

KELVU_TEST_MAIN(TestRangeReply)
#include "tst_range_reply.moc"
