#include "app/controller/qml_values.h"
#include "support/test_main.h"
#include "support/wide_ids.h"

#include <QJSEngine>
#include <QTest>

// What QML hands back for an id read into C++, and what comes of it.
class TestQmlValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An id that went through a JS number, as a QML var holds it, or through a text, comes back whole.
    void anIdBackFromQmlStaysWhole_data() { KelvuTest::wideIdRows(false); }
    void anIdBackFromQmlStaysWhole()
    {
        QFETCH(qint64, id);
        QJSEngine engine;
        const QVariant number = engine.toScriptValue(id).toVariant();
        QCOMPARE(number.typeId(), QMetaType::Double);
        QCOMPARE(QmlValues::optionalId(number), std::optional<qint64>(id));
        QCOMPARE(QmlValues::optionalId(QVariant(QString::number(id))), std::optional<qint64>(id));
        QCOMPARE(QmlValues::optionalId(QVariant::fromValue(id)), std::optional<qint64>(id));
    }

    void noIdIsNone_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("null") << QVariant::fromValue(nullptr);
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc"));
        QTest::newRow("past what a number holds") << QVariant(1e300);
    }
    void noIdIsNone()
    {
        QFETCH(QVariant, value);
        QVERIFY(!QmlValues::optionalId(value));
    }
};

KELVU_TEST_MAIN(TestQmlValues)
#include "tst_qml_values.moc"
