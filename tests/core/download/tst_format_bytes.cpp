/*
 * Table-driven check of the text formatBytes gives for a byte count: formats_data() fills the rows
 * and Qt Test runs formats() once for each.
 */
#include "core/download/format_bytes.h"
#include "support/test_main.h"

class TestFormatBytes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << QStringLiteral("0 B");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
        QTest::newRow("below a kilobyte") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("a kilobyte") << qint64(1024) << QStringLiteral("1.0 KB");
        QTest::newRow("one and a half") << qint64(1536) << QStringLiteral("1.5 KB");
        QTest::newRow("a megabyte") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("a gigabyte") << qint64(1073741824) << QStringLiteral("1.0 GB");
        // The product starts from a qint64 because 5 * 1024^4 overflows int; divided by 1024^3 it
        // gives 5 * 1024 = 5120.
        QTest::newRow("no unit above GB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << QStringLiteral("5120.0 GB");
    }
    void formats()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }
};

KELVU_TEST_MAIN(TestFormatBytes)
#include "tst_format_bytes.moc"
