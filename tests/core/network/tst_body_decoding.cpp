/*
 * Checks that BodyDecoding turns an encoded HTTP body back into plain bytes under a size limit,
 * however the bytes are split. bodies_data() makes its compressed inputs with zlib itself, so the
 * expected text is known beforehand, and bodies() runs a row through a new decoder for several
 * piece sizes. Three things are judged: the last Result of feed(), the bytes gathered in out, and
 * complete(), which tells a finished body from one that has merely met no error so far.
 */
#include "core/network/body_decoding.h"
#include "support/test_main.h"

#include <zlib.h>

namespace {

// window: 15 + 16 gzip, 15 zlib, -15 raw deflate.
QByteArray compressed(const QByteArray &bytes, int window)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() comes after deflateInit2() because the bound depends on the stream's
    // settings; the room lets the single Z_FINISH call below write the whole stream.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // avail_out now counts the bytes left unused, so this keeps just what was written.
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

QByteArray text(int size)
{
    QByteArray bytes;
    // Running numbers rather than one repeated byte, so a lost or swapped piece shows: text(5)
    // builds "0,1,2," and returns "0,1,2".
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ',';
    return bytes.left(size);
}

} // namespace

class TestBodyDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fed in pieces of every size a socket may hand over, each body comes out whole, or is refused.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<bool>("complete");

        const QByteArray plain = text(300000);
        using R = BodyDecoding::Result;
        QTest::newRow("identity") << QByteArray("identity") << plain << qint64(plain.size()) << int(R::ok) << plain
                                  << true;
        // With 300000 bytes against a limit of 299999, the output is filled up to the limit before
        // the refusal.
        QTest::newRow("no encoding, one byte over") << QByteArray() << plain << qint64(plain.size() - 1)
                                                    << int(R::tooLarge) << plain.left(plain.size() - 1) << false;
        QTest::newRow("gzip") << QByteArray("gzip") << compressed(plain, 31) << qint64(plain.size()) << int(R::ok)
                              << plain << true;
        QTest::newRow("x-gzip in capitals") << QByteArray(" X-GZIP ") << compressed(plain, 31) << qint64(1 << 20)
                                            << int(R::ok) << plain << true;
        // A gzip body may hold several members in a row, so the end of the first must not end the
        // decoding.
        QTest::newRow("two gzip members") << QByteArray("gzip") << compressed("abc", 31) + compressed("def", 31)
                                          << qint64(100) << int(R::ok) << QByteArray("abcdef") << true;
        QTest::newRow("deflate as zlib") << QByteArray("deflate") << compressed(plain, 15) << qint64(1 << 20)
                                         << int(R::ok) << plain << true;
        QTest::newRow("deflate raw") << QByteArray("deflate") << compressed(plain, -15) << qint64(1 << 20)
                                     << int(R::ok) << plain << true;
        QTest::newRow("gzip one byte over the limit") << QByteArray("gzip") << compressed(plain, 31)
                                                      << qint64(plain.size() - 1) << int(R::tooLarge)
                                                      << plain.left(plain.size() - 1) << false;
        const QByteArray gzip = compressed(plain, 31);
        // feed() cannot know that nothing follows, so cut input still gives ok; complete() alone
        // gives it away.
        QTest::newRow("gzip cut short") << QByteArray("gzip") << gzip.left(gzip.size() / 2) << qint64(1 << 20)
                                        << int(R::ok) << QByteArray() << false;
        // A zlib header takes two bytes, so one byte cannot yet settle whether the body is zlib or
        // raw deflate.
        QTest::newRow("deflate cut within its first two bytes")
            << QByteArray("deflate") << compressed(plain, 15).left(1) << qint64(1 << 20) << int(R::ok) << QByteArray()
            << false;
        QTest::newRow("not gzip at all") << QByteArray("gzip") << QByteArray("{\"code\":1}") << qint64(1 << 20)
                                         << int(R::malformed) << QByteArray() << false;
        QTest::newRow("an encoding it does not read") << QByteArray("br") << plain << qint64(1 << 20)
                                                      << int(R::malformed) << QByteArray() << false;
        // The stream itself ends properly and "abc" is delivered, yet the surplus bytes make the
        // body malformed and not complete.
        QTest::newRow("bytes after a deflate stream") << QByteArray("deflate") << compressed("abc", 15) + "junk"
                                                      << qint64(100) << int(R::malformed) << QByteArray("abc")
                                                      << false;
    }
    void bodies()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(qint64, limit);
        QFETCH(int, result);
        QFETCH(QByteArray, decoded);
        QFETCH(bool, complete);

        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), body.size()}) {
            BodyDecoding decoding(encoding);
            QByteArray out;
            BodyDecoding::Result last = BodyDecoding::Result::ok;
            // Stops at the first result other than ok, so last holds the refusal. The final piece
            // is clipped: 10 bytes in pieces of 7 go in as 7 and 3.
            for (qsizetype at = 0; at < body.size() && last == BodyDecoding::Result::ok; at += piece)
                last = decoding.feed(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)), out, limit);
            QCOMPARE(int(last), result);
            // Output is not compared where a row expects none from a cut or malformed body.
            if (!decoded.isEmpty() || result == int(BodyDecoding::Result::ok) && complete)
                QCOMPARE(out, decoded);
            QVERIFY(out.size() <= limit);
            QCOMPARE(decoding.complete(), complete);
        }
    }
};

KELVU_TEST_MAIN(TestBodyDecoding)
#include "tst_body_decoding.moc"
