/*
 * Checks the Windows host's small decisions as plain functions from value to value: window
 * placement by DPI, title bar theme, UTF-16 to UTF-8 and the argument list. No window or registry
 * is touched. Each test has a table of rows and a body that converts one row and compares, with
 * the helpers on top turning standard types into Qt ones, which a failed comparison can print.
 */
#include "host/windows/host_decisions.h"
#include "support/test_main.h"

using KelvuWindows::WindowPlacement;

namespace {

// Turns the three possible answers into words, so that "no value" and "false" stay apart and a
// failure prints which one came.
QString titleBar(std::optional<bool> dark)
{
    if (!dark)
        return QStringLiteral("unchanged");
    return *dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QStringList toQStringList(const std::vector<std::string> &values)
{
    QStringList list;
    for (const std::string &value : values)
        list << QString::fromStdString(value);
    return list;
}

// Copies the code units as they are, so a lone surrogate reaches the tested function unchanged.
std::vector<std::u16string> toUtf16(const QStringList &values)
{
    std::vector<std::u16string> list;
    for (const QString &value : values)
        list.push_back(value.toStdU16String());
    return list;
}

const QString loneHigh(QChar(0xD800));
const QString loneLow(QChar(0xDC00));

} // namespace

// Lets the struct be stored in the data table's columns and fetched again by the test.
Q_DECLARE_METATYPE(WindowPlacement)

class TestHostDecisions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstWindowPlacement_data()
    {
        QTest::addColumn<WindowPlacement>("logical");
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<WindowPlacement>("expected");
        // A value is scaled by dpi / 96 and the fraction dropped. At 120 dpi 1280 becomes 1600 and
        // 10 becomes 12.5, thus 12. For -10 the result is -12, where rounding down would give -13.
        const WindowPlacement first{10, 10, 1280, 720};
        QTest::newRow("96 dpi") << first << 96u << WindowPlacement{10, 10, 1280, 720};
        QTest::newRow("120 dpi truncates 12.5") << first << 120u << WindowPlacement{12, 12, 1600, 900};
        QTest::newRow("144 dpi") << first << 144u << WindowPlacement{15, 15, 1920, 1080};
        // A monitor left of and above the primary one: toward zero, not down.
        QTest::newRow("negative origin") << WindowPlacement{-10, -10, 1280, 720} << 120u
                                         << WindowPlacement{-12, -12, 1600, 900};
    }
    void firstWindowPlacement()
    {
        QFETCH(WindowPlacement, logical);
        QFETCH(unsigned, dpi);
        QFETCH(WindowPlacement, expected);
        const WindowPlacement placed = KelvuWindows::placementAtDpi(logical, dpi);
        // Compared field by field, so a failure names the one that is off.
        QCOMPARE(placed.x, expected.x);
        QCOMPARE(placed.y, expected.y);
        QCOMPARE(placed.width, expected.width);
        QCOMPARE(placed.height, expected.height);
    }

    void titleBarFollowsAppTheme_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<uint>("appsUseLightTheme");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0: dark apps") << true << 0u << "dark";
        QTest::newRow("1: light apps") << true << 1u << "light";
        QTest::newRow("any other value is light") << true << 2u << "light";
        QTest::newRow("absent: left alone") << false << 0u << "unchanged";
    }
    void titleBarFollowsAppTheme()
    {
        QFETCH(bool, stored);
        QFETCH(uint, appsUseLightTheme);
        QFETCH(QString, expected);
        // The number counts only if "stored" is true. In the "absent" row the 0 is never used, so
        // a missing value is not mistaken for a stored 0, which means dark.
        const auto value = stored ? std::optional<std::uint32_t>(appsUseLightTheme) : std::nullopt;
        QCOMPARE(titleBar(KelvuWindows::darkTitleBarFor(value)), expected);
    }

    void utf16ToUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("--flag=1") << QByteArray("--flag=1");
        QTest::newRow("two-byte") << QStringLiteral("caf\u00e9") << QByteArray("caf\xC3\xA9");
        QTest::newRow("chinese") << QStringLiteral("凯尔") << QByteArray("\xE5\x87\xAF\xE5\xB0\x94");
        QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80") << QByteArray("a\xF0\x9F\x98\x80");
        // One bad code unit empties the whole result: "abc" and a lone high surrogate give
        // nothing, not "abc". The rows below cover the other ways a pair can be broken.
        QTest::newRow("lone high at the end") << QStringLiteral("abc") + loneHigh << QByteArray();
        QTest::newRow("high before a letter") << loneHigh + QStringLiteral("a") << QByteArray();
        QTest::newRow("lone low") << QStringLiteral("a") + loneLow + QStringLiteral("b") << QByteArray();
        QTest::newRow("pair reversed") << loneLow + loneHigh << QByteArray();
    }
    void utf16ToUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const std::string converted = KelvuWindows::utf16ToUtf8(text.toStdU16String());
        QCOMPARE(QByteArray::fromStdString(converted), expected);
    }

    void argumentsWithoutProgram_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<QStringList>("expected");
        // With an empty list there is no program name to drop, and the result must be empty as
        // well.
        QTest::newRow("no command line") << QStringList() << QStringList();
        QTest::newRow("program only") << QStringList{"C:\\Kelvu\\kelvu_client.exe"} << QStringList();
        QTest::newRow("in order, empty ones kept")
            << QStringList{"kelvu_client.exe", "--flag", "两 个", "", "kelvu://video/1"}
            << QStringList{"--flag", "两 个", "", "kelvu://video/1"};
        // An argument that cannot be converted becomes an empty one and keeps its place, so "b" is
        // still the second argument.
        QTest::newRow("invalid one arrives empty")
            << QStringList{"kelvu_client.exe", QStringLiteral("a") + loneHigh, "b"} << QStringList{"", "b"};
    }
    void argumentsWithoutProgram()
    {
        QFETCH(QStringList, argv);
        QFETCH(QStringList, expected);
        QCOMPARE(toQStringList(KelvuWindows::argumentsWithoutProgram(toUtf16(argv))), expected);
    }
};

KELVU_TEST_MAIN(TestHostDecisions)
#include "tst_host_decisions.moc"
