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
        QTest::newRow("malformed UTF-8 in a string") << QByteArray("\"\xC3\x28\"") << false;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("trailing junk") << QByteArray("{} x") << false;
        QTest::newRow("512 levels") << (QByteArray(512, '[') + QByteArray(512, ']')) << true;
        QTest::newRow("513 levels") << (QByteArray(513, '[') + QByteArray(513, ']')) << false;
        QTest::newRow("brackets inside strings do not count")
            << ("[\"" + QByteArray(2000, '[') + "\\\"\"]") << true;
        QTest::newRow("hostile depth") << QByteArray(300000, '[') << false;
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(JsonText::parse(bytes).has_value(), accepted);
    }

    void keyOrderSurvivesTheRoundTrip()
    {
        const std::optional<Json> value = JsonText::parse(QByteArray("{\"z\":1,\"a\":[1.0,2],\"m\":\"值\"}"));
        QVERIFY(value);
        QCOMPARE(JsonText::dumpUtf8(*value), QByteArray("{\"z\":1,\"a\":[1.0,2],\"m\":\"值\"}"));
    }
};

KELVU_TEST_MAIN(TestJsonText)
#include "tst_json_text.moc"
