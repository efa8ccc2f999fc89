/*
 * Checks, row by row, the free functions that turn loosely typed JSON values into text, numbers,
 * booleans, dates, addresses and lists. QtTest calls a _data slot to fill a table, then runs the
 * slot of the same name once per row, which fetches its columns, calls a converter and compares. A
 * value that cannot be converted shows up as an empty optional, a default or an empty list, so the
 * tables pin what is refused as well as what is accepted. The address tests depend on the service
 * configuration that initTestCase installs before they run.
 */
#include "core/network/service_config.h"
#include "core/common/value_converters.h"
#include "support/json_fixtures.h"
#include "support/test_main.h"

#include <QTimeZone>

// The data columns pass these optionals through Qt's meta-type system. The macro specializes a Qt
// template, so it has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
using KelvuTest::parsed;

// Has no trailing slash: expected addresses are built by appending paths such as /upload/a.png, so
// a slash here would be doubled.
const QString cdn = QStringLiteral("https://cdn.example.test");
} // namespace

// Keeps no members between slots. The one thing they share is the ServiceConfig set at the start,
// so a slot can also be run singly.
class TestValueConverters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Starts from the current configuration and replaces one field, so the other settings keep
        // their values. Without this step covers and images would see whatever base address was
        // set before, and their expected addresses would not match.
        ServiceConfig config = ServiceConfig::current();
        config.cdnBase = cdn;
        ServiceConfig::setCurrent(config);
    }

    void trimSet_data()
    {
        // Blanks are taken from the two ends only: in the first row the one between a and b stays.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii blanks") << QStringLiteral(" \t\n a b \r\x0b\x0c") << QStringLiteral("a b");
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFabc\uFEFF") << QStringLiteral("abc");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000标题\u3000") << QStringLiteral("标题");
        QTest::newRow("no-break and next line") << QStringLiteral("\u00A0\u0085x\u202F\u205F") << QStringLiteral("x");
        // U+2000 and U+200A are the two ends of a run of spaces, so this row would catch a range
        // that stops one short. U+200B follows directly after the run and must stay, as the next
        // row shows.
        QTest::newRow("en quad to hair space") << QStringLiteral("\u2000\u200Ax\u2028\u2029\u1680") << QStringLiteral("x");
        // U+200B (zero width space) is not in the set and stays.
        QTest::newRow("zero width space kept") << QStringLiteral("\u200Bx") << QStringLiteral("\u200Bx");
        // QCOMPARE treats a null and an empty QString as equal, so this row does not settle which
        // of the two comes back.
        QTest::newRow("only blanks") << QStringLiteral(" \u3000 ") << QString();
    }
    void trimSet()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(trimmedText(input), expected);
    }

    void text_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << Json("abc") << QStringLiteral("abc");
        QTest::newRow("integer") << Json(42) << QStringLiteral("42");
        QTest::newRow("negative integer") << Json(-7) << QStringLiteral("-7");
        // A real keeps its decimal point: 12.0 does not become 12, so the text still shows which
        // kind of number it came from.
        QTest::newRow("integral real") << parsed("12.0") << QStringLiteral("12.0");
        QTest::newRow("real") << parsed("12.5") << QStringLiteral("12.5");
        QTest::newRow("true") << Json(true) << QStringLiteral("true");
        QTest::newRow("false") << Json(false) << QStringLiteral("false");
        // The default stands in for null. The value false is not treated as missing and gives its
        // own text above.
        QTest::newRow("null gives the default") << Json() << QStringLiteral("fallback");
    }
    void text()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(asText(value, QStringLiteral("fallback")), expected);
    }

    void keyChain_data()
    {
        // pick walks the keys in the order given, skips one that is missing or null, and returns
        // the first value left, whatever its type.
        QTest::addColumn<Json>("object");
        QTest::addColumn<Json>("expected");
        QTest::newRow("first present") << parsed("{'a': 1, 'b': 2}") << Json(1);
        QTest::newRow("null falls through") << parsed("{'a': null, 'b': 2}") << Json(2);
        QTest::newRow("missing falls through") << parsed("{'c': 3, 'b': 2}") << Json(2);
        // A present value that will not convert is still the chain's pick.
        QTest::newRow("unconvertible does not fall through") << parsed("{'a': 'abc', 'b': 2}") << Json("abc");
        QTest::newRow("none present") << parsed("{'c': 3}") << Json();
        // An array has no keys to try, so the result is null, just as when no key is present. A
        // caller cannot tell the two cases apart.
        QTest::newRow("not an object") << parsed("[1, 2]") << Json();
    }
    void keyChain()
    {
        QFETCH(Json, object);
        QFETCH(Json, expected);
        QCOMPARE(pick(object, {"a", "b"}), expected);
    }

    void unconvertiblePickGivesDefault()
    {
        // The key is chosen before the conversion. id is present, so pick returns 'abc', asInt
        // gives none and value_or supplies 0. The usable 5 under item_id is not reached.
        const Json object = parsed("{'id': 'abc', 'item_id': 5}");
        QCOMPARE(asInt(pick(object, {"id", "item_id"})).value_or(0), 0);
    }

    void integers_data()
    {
        // The kinds of input follow different rules. JSON integers pass when they fit qint64,
        // reals lose their fraction but must stay below 2^53 in size, and text has to be a whole
        // integer once trimmed. A boolean is refused rather than read as 1.
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("number") << Json(12) << std::optional<qint64>(12);
        QTest::newRow("real truncated") << parsed("12.9") << std::optional<qint64>(12);
        QTest::newRow("negative real toward zero") << parsed("-1.5") << std::optional<qint64>(-1);
        QTest::newRow("text") << Json("12") << std::optional<qint64>(12);
        QTest::newRow("text with blanks") << Json("  12 ") << std::optional<qint64>(12);
        QTest::newRow("text with plus") << Json("+7") << std::optional<qint64>(7);
        QTest::newRow("text negative") << Json("-42") << std::optional<qint64>(-42);
        // The 0x prefix switches the text to base 16: 1 * 16 + 15 = 31.
        QTest::newRow("hex text") << Json("0x1F") << std::optional<qint64>(31);
        // Text is stricter than a number here: the real 12.9 becomes 12, but the text 12.0 is
        // refused because it is not written as an integer.
        QTest::newRow("text of a real") << Json("12.0") << none;
        QTest::newRow("letters") << Json("abc") << none;
        QTest::newRow("empty text") << Json("") << none;
        QTest::newRow("null") << Json() << none;
        QTest::newRow("true") << Json(true) << none;
        QTest::newRow("object") << parsed("{'a':1}") << none;
        QTest::newRow("largest") << Json(std::numeric_limits<qint64>::max()) << std::optional<qint64>(std::numeric_limits<qint64>::max());
        // The value is 2^64 - 1. Taking its bits as a signed number would give -1, so the
        // converter has to check the range and give none.
        QTest::newRow("unsigned beyond 64 bits") << Json(std::numeric_limits<quint64>::max()) << none;
        QTest::newRow("real beyond 64 bits") << parsed("1e19") << none;
        QTest::newRow("huge real") << parsed("1e300") << none;
        // This is 2^63, one more than the largest qint64. The negative range reaches one further,
        // so -2^63 in the next row still passes.
        QTest::newRow("text beyond 64 bits") << Json("9223372036854775808") << none;
        QTest::newRow("smallest text") << Json("-9223372036854775808") << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("smallest number") << parsed("-9223372036854775808") << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("number one below 64 bits") << parsed("-9223372036854775809") << none;
        QTest::newRow("number one past 64 bits") << parsed("18446744073709551616") << none;
        // A double holds whole numbers exactly up to 2^53; beyond that neighbours merge.
        // 9007199254740993.0 is read as 9007199254740992, so a real of that size may not be the
        // number that was written, and it is refused. 2^53 - 1 is the last one accepted, and the
        // same limit holds below zero.
        QTest::newRow("real 2^53 - 1") << parsed("9007199254740991.0") << std::optional<qint64>(9007199254740991);
        QTest::newRow("real 2^53 + 1, read as 2^53") << parsed("9007199254740993.0") << none;
        QTest::newRow("negative real past 2^53") << parsed("-9007199254740993.5") << none;
    }
    void integers()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<qint64>, expected);
        // Comparing the whole optionals keeps none apart from 0, a difference that a value_or in
        // the test would hide.
        QCOMPARE(asInt(value), expected);
    }

    void reals_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<double>>("expected");
        const std::optional<double> none;
        QTest::newRow("integer") << Json(3) << std::optional<double>(3.0);
        QTest::newRow("real") << parsed("2.5") << std::optional<double>(2.5);
        QTest::newRow("text") << Json(" 2.5 ") << std::optional<double>(2.5);
        QTest::newRow("text exponent") << Json("-1.5e3") << std::optional<double>(-1500.0);
        QTest::newRow("text integer") << Json("7") << std::optional<double>(7.0);
        QTest::newRow("leading point") << Json(".5") << std::optional<double>(0.5);
        // Infinity spelled out as text counts as a value and not as a failure, so callers of
        // asDouble have to expect results that are not finite.
        QTest::newRow("infinity") << Json("Infinity") << std::optional<double>(std::numeric_limits<double>::infinity());
        QTest::newRow("negative infinity") << Json("-Infinity") << std::optional<double>(-std::numeric_limits<double>::infinity());
        QTest::newRow("letters") << Json("abc") << none;
        // The whole text has to be a number. A valid start such as 1.5 is not enough.
        QTest::newRow("trailing junk") << Json("1.5x") << none;
        QTest::newRow("null") << Json() << none;
        QTest::newRow("bool") << Json(false) << none;
    }
    void reals()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<double>, expected);
        // Optionals are compared with ==, not with the fuzzy comparison QCOMPARE applies to plain
        // doubles, so the expected values have to match exactly.
        QCOMPARE(asDouble(value), expected);
    }

    // NaN is unequal to itself, so a row in reals_data could not pass. The check for a value comes
    // first because the next line dereferences the optional.
    void realNaN()
    {
        const std::optional<double> value = asDouble(Json("NaN"));
        QVERIFY(value.has_value());
        QVERIFY(std::isnan(*value));
    }

    void booleans_data()
    {
        // Zero is false and other numbers are true, for integers and reals alike. Text is trimmed
        // and compared without regard to case. A word that is not recognized, such as yes, gives
        // none rather than false, so a caller can apply its own default.
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<bool>>("expected");
        const std::optional<bool> none;
        QTest::newRow("true") << Json(true) << std::optional<bool>(true);
        QTest::newRow("false") << Json(false) << std::optional<bool>(false);
        QTest::newRow("number 0") << Json(0) << std::optional<bool>(false);
        QTest::newRow("real 0.0") << parsed("0.0") << std::optional<bool>(false);
        QTest::newRow("number 3") << Json(3) << std::optional<bool>(true);
        QTest::newRow("text TRUE with blanks") << Json(" TRUE ") << std::optional<bool>(true);
        QTest::newRow("text 1") << Json("1") << std::optional<bool>(true);
        QTest::newRow("text 0") << Json("0") << std::optional<bool>(false);
        QTest::newRow("text False") << Json("False") << std::optional<bool>(false);
        QTest::newRow("text yes") << Json("yes") << none;
        QTest::newRow("null") << Json() << none;
    }
    void booleans()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(asBool(value), expected);
    }

    void dates_data()
    {
        QTest::addColumn<Json>("value");
        // A negative number can mean none because zero and negative inputs are refused, and no row
        // here expects an instant before 1970.
        QTest::addColumn<qint64>("expectedMsecs"); // -1: none
        const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC).toMSecsSinceEpoch();
        };
        // The tests run in Asia/Shanghai (UTC+8, no daylight saving).
        const auto local = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch();
        };
        QTest::newRow("zero") << Json(0) << qint64(-1);
        QTest::newRow("negative") << Json(-5) << qint64(-1);
        // The size of a number decides its unit. 100000000000 still counts as seconds and gives
        // 100000000000000 ms. One more is taken as milliseconds, 100000000.001 s after the epoch,
        // which is 3 March 1973, 09:46:40.001 UTC.
        QTest::newRow("seconds limit") << Json(100000000000LL) << qint64(100000000000LL * 1000);
        QTest::newRow("one over is milliseconds") << Json(100000000001LL) << utc(1973, 3, 3, 9, 46, 40, 1);
        QTest::newRow("ten-digit seconds") << Json(1700000000) << qint64(1700000000LL * 1000);
        QTest::newRow("thirteen-digit text") << Json("1700000000000") << qint64(1700000000LL * 1000);
        QTest::newRow("ten-digit text is seconds") << Json("1700000000") << qint64(1700000000LL * 1000);
        QTest::newRow("nine-digit text is seconds") << Json("170000000") << qint64(170000000LL * 1000);
        QTest::newRow("text seconds with blanks") << Json(" 1700000000 ") << qint64(1700000000LL * 1000);
        // The fraction is dropped before the seconds are scaled; otherwise .75 would add 750 ms.
        QTest::newRow("real seconds") << parsed("1700000000.75") << qint64(1700000000LL * 1000);
        QTest::newRow("date alone is local midnight") << Json("2024-01-15") << local(2024, 1, 15);
        // Eight digits are read as a date, although they would also pass as a number. The
        // nine-digit and ten-digit texts above are read as seconds.
        QTest::newRow("compact date") << Json("20240115") << local(2024, 1, 15);
        QTest::newRow("blank then time is local") << Json("2024-01-15 12:30:00") << local(2024, 1, 15, 12, 30);
        QTest::newRow("T and Z is UTC") << Json("2024-01-15T12:30:00Z") << utc(2024, 1, 15, 12, 30);
        // The offset is taken off to reach UTC: 12:30 at +02:00 is 10:30, and in the next row
        // 12:30 at -01:30 is 14:00.
        QTest::newRow("offset") << Json("2024-01-15T12:30:00+02:00") << utc(2024, 1, 15, 10, 30);
        QTest::newRow("compact offset after blank") << Json("2024-01-15 12:30 -0130") << utc(2024, 1, 15, 14, 0);
        // Digits past the millisecond are cut, so .123456 gives 123 ms. The digits count as a
        // decimal fraction, so a lone 5 in the next row means half a second, 500 ms.
        QTest::newRow("fraction") << Json("2024-01-15T12:30:00.123456Z") << utc(2024, 1, 15, 12, 30, 0, 123);
        QTest::newRow("comma fraction") << Json("2024-01-15T12:30:00,5Z") << utc(2024, 1, 15, 12, 30, 0, 500);
        QTest::newRow("hours only") << Json("2024-01-15T08") << local(2024, 1, 15, 8);
        QTest::newRow("compact time") << Json("20240115T083015") << local(2024, 1, 15, 8, 30, 15);
        QTest::newRow("month 13") << Json("2024-13-01") << qint64(-1);
        QTest::newRow("february 30") << Json("2024-02-30") << qint64(-1);
        QTest::newRow("hour 25") << Json("2024-01-15 25:00:00") << qint64(-1);
        // A compact date with an impossible month is refused. It does not fall back to being read
        // as 20241301 seconds.
        QTest::newRow("compact month 13") << Json("20241301") << qint64(-1);
        QTest::newRow("letters") << Json("abc") << qint64(-1);
        QTest::newRow("true") << Json(true) << qint64(-1);
        QTest::newRow("null") << Json() << qint64(-1);
        // The upper limit is 8640000000000000 ms, which is 100 million days after the epoch. That
        // value itself is accepted in the next row; one more gives none.
        QTest::newRow("beyond the range of instants") << Json(8640000000000001LL) << qint64(-1);
        QTest::newRow("last instant") << Json(8640000000000000LL) << qint64(8640000000000000LL);
    }
    void dates()
    {
        QFETCH(Json, value);
        QFETCH(qint64, expectedMsecs);
        const std::optional<QDateTime> result = asDateTime(value);
        if (expectedMsecs < 0) {
            // The message is built only from a result that exists, because dereferencing an empty
            // optional is undefined.
            QVERIFY2(!result, qPrintable(result ? result->toString(Qt::ISODateWithMs) : QString()));
            return;
        }
        QVERIFY(result.has_value());
        QCOMPARE(result->toMSecsSinceEpoch(), expectedMsecs);
        // The result is in local time even when the text named UTC or an offset. The instant stays
        // the same; only the way it is presented changes.
        QCOMPARE(result->timeSpec(), Qt::LocalTime);
    }

    void resourceTypes_data()
    {
        // Numbers and numeric text pass through unchanged. Words are matched without regard to
        // case: Video and short_video give 1, while article, feed and null end up at 0.
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << Json(3) << 3;
        QTest::newRow("text number") << Json("3") << 3;
        QTest::newRow("Video") << Json("Video") << 1;
        QTest::newRow("short_video") << Json("short_video") << 1;
        QTest::newRow("article") << Json("article") << 0;
        QTest::newRow("feed") << Json("feed") << 0;
        QTest::newRow("null") << Json() << 0;
    }
    void resourceTypes()
    {
        QFETCH(Json, value);
        QFETCH(int, expected);
        QCOMPARE(asResourceType(value), expected);
    }

    void nonEmpty_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected"); // null QString: none
        QTest::newRow("trimmed") << Json("  name ") << QStringLiteral("name");
        QTest::newRow("blank") << Json(" \u3000") << QString();
        QTest::newRow("null") << Json() << QString();
        QTest::newRow("number") << Json(5) << QStringLiteral("5");
    }
    void nonEmpty()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        const std::optional<QString> result = nonEmptyString(value);
        // Presence is compared before content. The test is isNull and not isEmpty, so an expected
        // text that is empty but not null would demand a result.
        QCOMPARE(result.has_value(), !expected.isNull());
        if (result)
            QCOMPARE(*result, expected);
    }

    void tags_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QStringList>("expected");
        // Text is split at commas, its pieces are trimmed and blank ones are dropped. Array
        // entries are not trimmed, which is why the next row keeps the blank in " a".
        QTest::newRow("comma text") << Json("a, b, ,c ") << QStringList{"a", "b", "c"};
        QTest::newRow("array") << parsed("[' a', {'name': 'b'}, {'title': 'c'}, 5]")
                               << QStringList{" a", "b", "c"};
        // An entry without a name or title is skipped rather than kept as a blank tag. Repeated
        // tags stay, in the order they came.
        QTest::newRow("object without names") << parsed("[{'id': 1}, 'x', 'x']") << QStringList{"x", "x"};
        QTest::newRow("number") << Json(7) << QStringList{};
    }
    void tags()
    {
        QFETCH(Json, value);
        QFETCH(QStringList, expected);
        QCOMPARE(toTags(value), expected);
    }

    void covers_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        // Trimming has to come first, or the leading blanks would hide the slashes. The double
        // slash also has to be recognized before the single one, or the base address would be put
        // in front of a host name.
        QTest::newRow("protocol-relative") << Json("  //img.example.test/a.png ")
                                           << QStringLiteral("https://img.example.test/a.png");
        QTest::newRow("root path") << Json("/upload/a.png") << cdn + QStringLiteral("/upload/a.png");
        // There is no leading slash in this input, so one is added between the base address and
        // the path.
        QTest::newRow("static path") << Json("static/a.png") << cdn + QStringLiteral("/static/a.png");
        QTest::newRow("absolute http") << Json("http://other.test/a.png") << QStringLiteral("http://other.test/a.png");
        // The base address is added for a leading slash or for static/. Another relative path
        // comes back as it is.
        QTest::newRow("other relative") << Json("img/a.png") << QStringLiteral("img/a.png");
        QTest::newRow("null") << Json() << QString();
        QTest::newRow("blank") << Json("  ") << QString();
    }
    void covers()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(coverUrl(value), expected);
    }

    void images_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty text") << Json("") << QStringList{};
        QTest::newRow("one path") << Json("/a.png") << QStringList{cdn + "/a.png"};
        // A text may itself hold a JSON array. It is parsed, and its entries then follow the same
        // address rules as a cover; the number 3 is skipped.
        QTest::newRow("JSON array in text")
            << Json("[\"//h.test/x.png\", {\"src\": \"/y.png\"}, 3]")
            << QStringList{"https://h.test/x.png", cdn + "/y.png"};
        // Text that starts like an array but does not parse gives no images. It is not taken for a
        // path.
        QTest::newRow("broken JSON text") << Json("[\"a.png\"") << QStringList{};
        // A lone object is not treated as a list of one, although an object with url inside an
        // array does give an image.
        QTest::newRow("object") << parsed("{'url': '/a.png'}") << QStringList{};
        // The first two entries both yield a, and the repeat is kept. The key other is not
        // recognized, and null adds nothing.
        QTest::newRow("array with keys and duplicates")
            << parsed("[{'url': 'a'}, {'image': 'a'}, {'other': 'b'}, null]") << QStringList{"a", "a"};
    }
    void images()
    {
        QFETCH(Json, value);
        QFETCH(QStringList, expected);
        QCOMPARE(feedImages(value), expected);
    }

    void standardListReading_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QList<qint64>>("expectedIds");
        QTest::newRow("array with id 0 and a text") << parsed("[{'id': 0}, {'id': 5}, 'x']") << QList<qint64>{5};
        // The text '3' is converted like a number, and the second 2 stays: readList keeps the
        // order and does not remove duplicates.
        QTest::newRow("object with list") << parsed("{'list': [{'id': 2}, {'id': '3'}, {'id': 2}]}")
                                          << QList<qint64>{2, 3, 2};
        QTest::newRow("list that is an object") << parsed("{'list': {'id': 1}}") << QList<qint64>{};
        QTest::newRow("text") << Json("list") << QList<qint64>{};
        QTest::newRow("missing id") << parsed("[{'name': 'x'}]") << QList<qint64>{};
    }
    void standardListReading()
    {
        QFETCH(Json, data);
        QFETCH(QList<qint64>, expectedIds);
        // The first function reads an entry and the second decides whether to keep it. A missing
        // or unusable id becomes 0 in the reader, so the filter drops it together with a real id
        // of 0.
        const QList<qint64> ids = readList(
            data, [](const Json &item) { return asInt(pick(item, {"id"})).value_or(0); },
            [](qint64 id) { return id != 0; });
        QCOMPARE(ids, expectedIds);
    }

    void listVariants()
    {
        const Json data = parsed("{'records': [{'id': 1}], 'list': null}");
        // The keys are tried in order, and the null under list falls through to records. The false
        // turns off reading a bare array, so the second check gets an empty list although its
        // array has an entry.
        const ListShape shape{{"list", "records"}, false};
        QCOMPARE(listArray(data, shape).size(), size_t(1));
        QVERIFY(listArray(parsed("[{\"id\":1}]"), shape).empty());
    }
};

// The class is defined in a .cpp file, so the generated .moc has to be included after it for its
// meta-object code to be compiled.
KELVU_TEST_MAIN(TestValueConverters)
#include "tst_value_converters.moc"
