/*
 * Feeds made-up command lines to the deep link source and checks which argument, if any,
 * initialLink answers with. The list goes in through the constructor, so no second process is
 * needed, and its first entry stands for the program.
 */
#include "core/platform/desktop_deep_link_source.h"
#include "support/await_task.h"
#include "support/test_main.h"

class TestDesktopDeepLinkSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The launch link is the first argument after the program that reads as an address or a short form.
    void theLaunchLinkComesFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link"); // "" for none
        QTest::newRow("no arguments") << QStringList{"kelvu_client"} << "";
        QTest::newRow("custom scheme") << QStringList{"kelvu_client", "kelvu://video/7"} << "kelvu://video/7";
        QTest::newRow("web address") << QStringList{"kelvu_client", "https://kelvu.community/kx3"}
                                     << "https://kelvu.community/kx3";
        QTest::newRow("short form, trimmed") << QStringList{"kelvu_client", " KX12 "} << "KX12";
        // An option is passed over and the search goes on with the next argument.
        QTest::newRow("options skipped") << QStringList{"kelvu_client", "--verbose", "kelvu://feed/2"} << "kelvu://feed/2";
        QTest::newRow("first of two") << QStringList{"kelvu_client", "kx1", "kx2"} << "kx1";
        // The drive letter and colon parse like a URL scheme, so having a scheme is not enough to
        // make an argument a link.
        QTest::newRow("a Windows path is no address") << QStringList{"kelvu_client", "C:/Users/a/file.txt"} << "";
        QTest::newRow("plain word") << QStringList{"kelvu_client", "hello"} << "";
        QTest::newRow("the program itself is never the link") << QStringList{"kelvu://video/1"} << "";
    }
    void theLaunchLinkComesFromTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        DesktopDeepLinkSource source(arguments);
        const std::optional<QString> initial = KELVU_AWAIT(source.initialLink());
        QCOMPARE(initial.value_or(QString()), link);
        // The comparison above cannot tell a missing link from one that is present but empty; this
        // one can.
        QCOMPARE(initial.has_value(), !link.isEmpty());
    }
};

KELVU_TEST_MAIN(TestDesktopDeepLinkSource)
#include "tst_desktop_deep_link_source.moc"
