/*
 * Feeds idFromValue the kinds of QVariant a page may be given, namely text, integers, doubles, a
 * bool and null, and compares the optional id that comes back. One table holds all the cases.
 * Rejected input is expected as an empty optional, so it can't be confused with an id.
 */
#include "core/common/id_text.h"
#include "support/test_main.h"

#include <limits>
#include <optional>

// The test table stores its cells as QVariant, so the optional type is declared to the meta-type
// system for the column and for QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)

// The one reading of an id a page is handed: only decimal digits above 0 that fit 64 bits, and a number only
// where QML hands it over exactly.
class TestIdText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::newRow("digits") << QVariant(QStringLiteral("10004")) << std::optional<qint64>(10004);
        QTest::newRow("largest") << QVariant(QStringLiteral("9223372036854775807")) << std::optional<qint64>(largest);
        QTest::newRow("leading zeros") << QVariant(QStringLiteral("007")) << std::optional<qint64>(7);
        // The largest qint64 ends in 807, so this text is exactly one too high and must be
        // refused, not wrapped or clamped.
        QTest::newRow("one past 64 bits") << QVariant(QStringLiteral("9223372036854775808")) << none;
        QTest::newRow("one below 64 bits") << QVariant(QStringLiteral("-9223372036854775809")) << none;
        QTest::newRow("negative") << QVariant(QStringLiteral("-5")) << none;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << none;
        QTest::newRow("fraction") << QVariant(QStringLiteral("12.5")) << none;
        QTest::newRow("whole fraction") << QVariant(QStringLiteral("12.0")) << none;
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << none;
        QTest::newRow("sign") << QVariant(QStringLiteral("+5")) << none;
        QTest::newRow("blanks") << QVariant(QStringLiteral(" 5")) << none;
        QTest::newRow("hex") << QVariant(QStringLiteral("0x10")) << none;
        // Unicode classes these as decimal digits too, so a check built on QChar::isDigit would
        // let them through.
        QTest::newRow("full-width digits") << QVariant(QStringLiteral("１２")) << none;
        QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << none;
        QTest::newRow("empty text") << QVariant(QString()) << none;
        QTest::newRow("integer") << QVariant(qint64(1) << 40) << std::optional<qint64>(qint64(1) << 40);
        QTest::newRow("int") << QVariant(9) << std::optional<qint64>(9);
        QTest::newRow("negative integer") << QVariant(qint64(-3)) << none;
        // This is 2^63, which turns negative when cast to qint64.
        QTest::newRow("unsigned past 64 bits") << QVariant(quint64(largest) + 1) << none;
        QTest::newRow("JS number") << QVariant(10004.0) << std::optional<qint64>(10004);
        QTest::newRow("JS number 2^53 - 1") << QVariant(9007199254740991.0) << std::optional<qint64>(9007199254740991);
        // A double can't hold 2^53 + 1, which rounds to 2^53. This value may thus stand for a
        // different id, while 2^53 - 1 can't.
        QTest::newRow("JS number 2^53, maybe rounded") << QVariant(9007199254740992.0) << none;
        QTest::newRow("JS fraction") << QVariant(12.5) << none;
        QTest::newRow("JS zero") << QVariant(0.0) << none;
        QTest::newRow("JS NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << none;
        // A null variant converts to 0 and true converts to 1, so the variant's type has to be
        // looked at before any conversion.
        QTest::newRow("null") << QVariant() << none;
        QTest::newRow("true") << QVariant(true) << none;
    }
    void values()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(idFromValue(value), expected);
    }
};

KELVU_TEST_MAIN(TestIdText)
#include "tst_id_text.moc"
