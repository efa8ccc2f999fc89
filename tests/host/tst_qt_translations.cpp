#include "core/platform/desktop_file_selector.h"
#include "host/qt_translations.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// The files shipped in the data folder's "translations", by the Qt installation's file each is a copy of.
using Shipped = QMap<QString, QString>;

QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        texts.append(text);
    for (QQuickItem *child : item->childItems())
        texts.append(shownTexts(child));
    return texts;
}

} // namespace

// The host's Qt translations: where it finds them, and Qt's own file dialog speaking Chinese with them.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // A translator leaves the application as it goes.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly));
    }

    // The data folder's own catalogues first, one per module or merged into one as Windows' deployment tool
    // writes them, then those of the Qt installation.
    void theFolder_data()
    {
        QTest::addColumn<Shipped>("shipped");
        QTest::newRow("shipped in the data folder")
            << Shipped{{QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qtbase_zh_CN.qm")},
                       {QStringLiteral("qtdeclarative_zh_CN.qm"), QStringLiteral("qtdeclarative_zh_CN.qm")},
                       {QStringLiteral("qtmultimedia_zh_CN.qm"), QStringLiteral("qtmultimedia_zh_CN.qm")}};
        // Base's catalogue stands in for the merged one, which holds its texts among others'.
        QTest::newRow("merged, as deployed on Windows")
            << Shipped{{QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qt_zh_CN.qm")}};
        QTest::newRow("only in Qt's folder") << Shipped{};
    }
    void theFolder()
    {
        QFETCH(Shipped, shipped);
        const QString system = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        QTemporaryDir data;
        const QString own = QDir(data.path()).filePath(QStringLiteral("translations"));
        if (!shipped.isEmpty())
            QVERIFY(QDir().mkpath(own));
        for (auto file = shipped.cbegin(); file != shipped.cend(); ++file)
            QVERIFY(QFile::copy(QDir(system).filePath(file.key()), QDir(own).filePath(file.value())));
        QCOMPARE(installQtTranslations(data.path()), shipped.isEmpty() ? system : own);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("FileDialog", "Filter"), QStringLiteral("筛选"));
        QCOMPARE(QCoreApplication::translate("FileDialog", "Unknown text"), QStringLiteral("Unknown text"));
    }

    // The file selector's dialog, as a member sees it when picking a video part.
    void theFileDialogSpeaksChinese()
    {
        installQtTranslations(QString());
        QQmlApplicationEngine engine;
        engine.loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true; color: \"white\" }\n");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window, KelvuTest::defaultTimeoutMs));

        DesktopFileSelector selector;
        QCoro::Task<std::optional<FileSelector::PickedFile>> picking =
            selector.openFile({{QStringLiteral("视频"), {QStringLiteral("*.mp4")}}});
        QObject *shown = nullptr;
        for (QObject *child : window->findChildren<QObject *>()) {
            if (child->inherits("QQuickFileDialogImpl"))
                shown = child;
        }
        QVERIFY(shown);
        QVERIFY(KelvuTest::waitUntil([&] { return shown->property("opened").toBool(); }));

        const QStringList texts = shownTexts(window->contentItem());
        for (const QString &chinese : {QStringLiteral("打开"), QStringLiteral("取消"), QStringLiteral("筛选")})
            QVERIFY2(texts.contains(chinese), qPrintable(texts.join(u'|')));
        for (const QString &english : {QStringLiteral("Open"), QStringLiteral("Cancel"), QStringLiteral("File name"), QStringLiteral("Filter")})
            QVERIFY2(!texts.contains(english), qPrintable(texts.join(u'|')));
        QVERIFY(window->grabWindow().save(QDir(KelvuTest::artifactsDir()).filePath(QStringLiteral("file_dialog_chinese.png"))));

        QMetaObject::invokeMethod(shown, "reject");
        QVERIFY(!KELVU_AWAIT(std::move(picking)));
    }
};

KELVU_GUI_TEST_MAIN(TestQtTranslations)
#include "tst_qt_translations.moc"
