#include "host/host_window.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <memory>

class TestHostWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every kind of text the views use is drawn with the platform's rasteriser once the window exists, not
    // with distance fields, whose glyphs cost the first frames dearly.
    void textIsDrawnNatively_data()
    {
        QTest::addColumn<QByteArray>("document");

        QTest::newRow("text") << QByteArray("import QtQuick\nText { text: \"推荐\" }\n");
        QTest::newRow("label") << QByteArray("import QtQuick.Controls\nLabel { text: \"推荐\" }\n");
        QTest::newRow("text area") << QByteArray("import QtQuick.Controls\nTextArea { text: \"推荐\" }\n");
        QTest::newRow("text field") << QByteArray("import QtQuick.Controls\nTextField { text: \"推荐\" }\n");
    }
    void textIsDrawnNatively()
    {
        QFETCH(QByteArray, document);

        HostWindow window(false);
        QQmlComponent component(window.engine());
        component.setData(document, QUrl(QStringLiteral("qrc:/tst_host_window.qml")));
        std::unique_ptr<QObject> text(component.create());
        QVERIFY2(text, qPrintable(component.errorString()));

        // Text.NativeRendering
        QCOMPARE(text->property("renderType").toInt(), 1);
    }
};

KELVU_GUI_TEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
