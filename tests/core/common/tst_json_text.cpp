/*
 * Checks which bytes JsonText::parse accepts and that accepted text keeps its meaning and key
 * order. Rejection shows as an empty optional. For repeated keys, nlohmann's own parser serves as
 * the reference, and dumpUtf8 makes the order visible as bytes.
 */
#include "core/common/json.h"
#include "support/test_main.h"

class TestJsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("object") << QByteArray("{\"b\":1,\"a\":2}") << true;
        QTest::newRow("text with CJK") << QByteArray("\"\xE4\xBD\xA0\"") << true;
        // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte.
        QTest::newRow("malformed UTF-8 in a string") << QByteArray("\"\xC3\x28\"") << false;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("trailing junk") << QByteArray("{} x") << false;
        QTest::newRow("512 levels") << (QByteArray(512, '[') + QByteArray(512, ']')) << true;
        QTest::newRow("513 levels") << (QByteArray(513, '[') + QByteArray(513, ']')) << false;
        // The escaped quote stays inside the string, so only the single outer array counts towards
        // the depth.
        QTest::newRow("brackets inside strings do not count")
            << ("[\"" + QByteArray(2000, '[') + "\\\"\"]") << true;
        // The parser has to return a refusal here, not exhaust the stack on the way down.
        QTest::newRow("hostile depth") << QByteArray(300000, '[') << false;
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(JsonText::parse(bytes).has_value(), accepted);
    }

    // A repeated key keeps its first place and takes the last value, as nlohmann's own reading does; objects
    // large enough to be indexed behave the same as small ones.
    void repeatedKeys_data()
    {
        QTest::addColumn<int>("keys");
        QTest::newRow("small object") << 3;
        QTest::newRow("indexed object") << 40;
    }
    void repeatedKeys()
    {
        QFETCH(int, keys);
        QByteArray text = "{";
        // Keys run downwards. With 3 keys the finished text is k3:0, k2:1, k1:2, k1:"last", k3:[],
        // new:true, which must read as k3:[], k2:1, k1:"last", new:true. That makes four entries
        // with the empty array in front.
        for (int i = 0; i < keys; ++i)
            text += "\"k" + QByteArray::number(keys - i) + "\":" + QByteArray::number(i) + ',';
        text += "\"k1\":\"last\",\"k" + QByteArray::number(keys) + "\":[],\"new\":true}";
        const std::optional<Json> value = JsonText::parse(text);
        QVERIFY(value);
        QCOMPARE(*value, Json::parse(text.constBegin(), text.constEnd()));
        QCOMPARE(JsonText::dumpUtf8(*value), JsonText::dumpUtf8(Json::parse(text.constBegin(), text.constEnd())));
        QCOMPARE(int(value->size()), keys + 1);
        QCOMPARE(value->front(), Json::array());
        QCOMPARE(value->at("k1"), Json("last"));
    }

    void keyOrderSurvivesTheRoundTrip()
    {
        const std::optional<Json> value = JsonText::parse(QByteArray("{\"z\":1,\"a\":[1.0,2],\"m\":\"值\"}"));
        QVERIFY(value);
        // 1.0 must not shrink to 1, and the Chinese text is written as UTF-8, not as an escape.
        QCOMPARE(JsonText::dumpUtf8(*value), QByteArray("{\"z\":1,\"a\":[1.0,2],\"m\":\"值\"}"));
    }
};

KELVU_TEST_MAIN(TestJsonText)
#include "tst_json_text.moc"
