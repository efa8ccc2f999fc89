/*
 * Checks that awaiting setText puts the given string on the system clipboard exactly as written,
 * line break and markup included, in place of whatever was there.
 */
#include "core/platform/desktop_clipboard.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QClipboard>

class TestDesktopClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTextReplacesWhatTheClipboardHeld_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a link") << "https://m.kelvu.test/article/7";
        QTest::newRow("Chinese with markup kept as written") << "评论里的 <b>加粗</b>\n第二行";
    }
    void aTextReplacesWhatTheClipboardHeld()
    {
        QFETCH(QString, text);
        // The clipboard starts with a different text, so a setText that did nothing would fail the
        // comparison.
        QGuiApplication::clipboard()->setText(QStringLiteral("what the user had copied"));
        DesktopClipboard clipboard;
        KELVU_AWAIT(clipboard.setText(text));
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
};

KELVU_GUI_TEST_MAIN(TestDesktopClipboard)
#include "tst_desktop_clipboard.moc"
