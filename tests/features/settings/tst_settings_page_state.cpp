/*
 * Checks the settings home's state from the outside: the accelerator address, the danmaku summary
 * and the update check with its dialog. The update manifest is fetched through the accelerator,
 * and the fake service plays both parts, so manifestPath() is where replies are set and requests
 * are counted. init() stores the fake's address, puts in a fetch with short limits and waits for
 * loading, in that order, before each test. Most checks go through checkWith() and then read the
 * dialog's kind and text; opened addresses are read from the recording launcher.
 */
#include "core/config/user_preferences.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "fake_service/fake_service.h"
#include "features/settings/settings_page_state.h"
#include "support/await_task.h"
#include "support/fakes/recording_url_launcher.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The manifest's own address kept on loopback; the accelerator is the fake itself.
QString manifestUrl()
{
    return KelvuTest::api().baseUrl().toString() + QStringLiteral("/orvane/kelvu_client/main/version.json");
}
QString manifestPath()
{
    return u'/' + manifestUrl();
}
// Ends with a slash, the form in which an accelerator base is stored, because the target address
// is appended directly.
QString fakeBase()
{
    return KelvuTest::api().baseUrl().toString() + u'/';
}

// Not a coroutine itself: it hands on the task of UpdateChecker::fetch(). The state takes it in
// place of its usual fetch, so a server that never answers costs a test well under a few seconds.
QCoro::Task<UpdateManifest> fetchShort(QString base)
{
    HttpLimits limits;
    limits.open = 1500ms;
    limits.head = 400ms;
    limits.body = 200ms;
    return UpdateChecker::fetch(std::move(base), std::make_unique<HttpClient>(1500ms), limits);
}

// The text is put in as it is, without quoting, so the caller passes finished JSON: an object from
// release(), or a hand-written one for the odd cases.
QByteArray manifest(const QByteArray &latest)
{
    return QByteArrayLiteral("{\"latest\": ") + latest + QByteArrayLiteral(", \"history\": []}");
}

// An empty build leaves the field out, and "58" becomes the number 58, not a string. The extra
// text goes in just before the closing brace, so it must begin with a comma. None of the pointers
// may be null.
QByteArray release(const char *version, const char *build, const char *extra = "")
{
    QByteArray text = QByteArrayLiteral("{\"version\": \"") + version + '"';
    if (build[0])
        text += QByteArrayLiteral(", \"build\": ") + build;
    text += QByteArrayLiteral(", \"name\": \"天鹅座\", \"date\": \"2026-12-01\", \"notes\": \"修复若干问题\"");
    text += extra;
    return text + '}';
}

// Turns a task without a result into one that gives true, so that KelvuTest::Running<bool> can
// hold it. The task is taken by value and so lives in this coroutine's frame until it is done.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

// The settings home's state: the accelerator, the danmaku copies and the whole update check against the fake
// manifest, with a recording browser.
class TestSettingsPageState : public QObject
{
    Q_OBJECT
    RecordingUrlLauncher *launcher = nullptr;
    // Held by pointer so that each test gets a new one and a test can destroy it in the middle of
    // a check.
    std::unique_ptr<SettingsPageState> state;

    // Sets the reply first and returns when the check is over, so the dialog can be read straight
    // after it.
    void checkWith(const FakeReply &reply)
    {
        KelvuTest::api().setReply(manifestPath(), reply);
        KelvuTest::await(state->checkUpdate());
    }
    // Gives an empty string when no dialog is up, since a missing key yields an invalid value.
    QString dialogKind() const { return state->updateDialog().value(QStringLiteral("kind")).toString(); }
    QString dialogText() const { return state->updateDialog().value(QStringLiteral("text")).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Changes one field of a copy, so the other settings stay as they are. It is done once,
        // before the first state exists, and holds for the whole run.
        ServiceConfig config = ServiceConfig::current();
        config.updateManifestUrl = manifestUrl();
        ServiceConfig::setCurrent(config);
        launcher = new RecordingUrlLauncher(this);
        PlatformRegistry::registerService(UrlLauncher::serviceName(), launcher);
    }
    void init()
    {
        KelvuTest::api().reset();
        launcher->launched.clear();
        // Must be stored before the state starts: a state that hasn't loaded knows only the
        // default accelerator, and the check would go there instead of to the fake.
        UserPreferences::saveAcceleratorBase(fakeBase());
        state = std::make_unique<SettingsPageState>();
        state->setManifestFetch(fetchShort);
        state->start();
        // Checks need the stored address, so no test begins before it is loaded. If this fails, Qt
        // Test skips the test function.
        QVERIFY(KelvuTest::waitUntil([&] { return state->loaded(); }));
    }
    // Also runs after a failed test, so a state never outlives its test. Where the test has
    // already reset it, this does nothing.
    void cleanup() { state.reset(); }

    void acceleratorIsNormalisedAndStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bare host") << "mirror.example" << "https://mirror.example/";
        // Blank input goes back to the default instead of storing an empty base.
        QTest::newRow("empty") << "  " << UserPreferences::defaultAcceleratorBase();
        QTest::newRow("http kept") << " http://m.example/x " << "http://m.example/x/";
    }
    void acceleratorIsNormalisedAndStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        KELVU_AWAIT(state->configureAccelerator(typed));
        QCOMPARE(state->acceleratorBase(), stored);
        QCOMPARE(UserPreferences::loadAcceleratorBase(), stored);
    }

    // The summary follows the state's own copies: 0.2 reads as 20% and 26 as it is. The store
    // still holds size 20 afterwards, so setDanmaku() doesn't write there.
    void danmakuChangesReachTheSummary()
    {
        QCOMPARE(state->danmakuSummary(), QStringLiteral("开启 · 透明度 100% · 字号 20"));
        state->setDanmaku(false, 0.2, 26);
        QCOMPARE(state->danmakuSummary(), QStringLiteral("关闭 · 透明度 20% · 字号 26"));
        // Nothing was read back from the store for it.
        QCOMPARE(UserPreferences::loadDanmakuSize(), 20.0);
    }

    // Which dialog a manifest's latest release gives.
    void manifestDecidesTheDialog_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // The rows take the running client as version 1.6.1, build 57. With equal versions the
        // build decides, so 58 is new and 57 is not.
        QTest::newRow("next build") << manifest(release("1.6.1", "58")) << "available" << "修复若干问题";
        QTest::newRow("same build") << manifest(release("1.6.1", "57")) << "upToDate"
                                    << "当前已是最新版本 v1.6.1。\n最新发布：天鹅座（2026-12-01）";
        // With equal versions and no build there is nothing to show that the release is newer, so
        // it counts as up to date.
        QTest::newRow("no build") << manifest(release("1.6.1", "")) << "upToDate"
                                  << "当前已是最新版本 v1.6.1。\n最新发布：天鹅座（2026-12-01）";
        // The version is compared before the build: 1.6.0 stays older even with build 99.
        QTest::newRow("older") << manifest(release("1.6.0", "99")) << "upToDate"
                               << "当前已是最新版本 v1.6.1。\n最新发布：天鹅座（2026-12-01）";
        // Without a date the brackets after the release name go as well.
        QTest::newRow("no date") << manifest("{\"version\": \"1.5.0\", \"name\": \"旧版\"}") << "upToDate"
                                 << "当前已是最新版本 v1.6.1。\n最新发布：旧版";
        // A higher version is enough without a build, and missing notes are replaced by a fixed
        // text.
        QTest::newRow("no notes") << manifest("{\"version\": \"2.0.0\"}") << "available" << "暂无更新说明";
        QTest::newRow("no latest") << QByteArray("{\"history\": []}") << "error" << "更新清单中没有最新版本信息";
        QTest::newRow("latest not an object") << QByteArray("{\"latest\": \"1.7.0\"}") << "error"
                                              << "更新清单中没有最新版本信息";
        // An empty version counts as no release at all; the high build doesn't make up for it.
        QTest::newRow("empty version") << manifest("{\"version\": \"\", \"build\": 99}") << "error"
                                       << "更新清单中没有最新版本信息";
        // A manifest that isn't an object is a failed check and gets the "检查更新失败：" prefix, while
        // an object without a usable latest release has a message of its own.
        QTest::newRow("an array") << QByteArray("[1, 2]") << "error" << "检查更新失败：更新清单格式不正确";
    }
    void manifestDecidesTheDialog()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        checkWith(FakeReply::raw(body, 200, "application/json"));
        QCOMPARE(dialogKind(), kind);
        QCOMPARE(dialogText(), text);
        QVERIFY(!state->checking());
    }

    // A 304 isn't taken as "nothing new": any body but that of a 200 is no manifest, and the
    // status number goes into the text.
    void aStatusOtherThan200IsAnError()
    {
        checkWith(FakeReply::raw(QByteArray(), 304));
        QCOMPARE(dialogText(), QStringLiteral("检查更新失败：更新服务器返回 304"));
    }

    // "下载更新" opens the accelerator as it is at the tap with the whole address; "查看发布页" the release's
    // page, or the latest-release page when the page is missing or refused by the address filter.
    void dialogAddresses_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("download");
        const QString latest = ServiceConfig::releaseDefaults().latestReleasePage;
        const QString exe = QStringLiteral("https://github.com/orvane/kelvu_client/releases/download/v1.6.1/k.exe");
        const QByteArray exeField = ", \"urls\": {\"windows\": \"" + exe.toUtf8() + "\"}";
        QTest::newRow("both") << QByteArray(exeField + ", \"page\": \"https://github.com/orvane/kelvu_client/releases/tag/v1.6.1\"")
                              << "https://github.com/orvane/kelvu_client/releases/tag/v1.6.1" << exe;
        QTest::newRow("no page, no windows") << QByteArray() << latest << "";
        // A file address is refused for the page, but the download is judged by itself and stays.
        QTest::newRow("file page") << QByteArray(exeField + ", \"page\": \"file:///x\"") << latest << exe;
        QTest::newRow("own scheme") << QByteArray(", \"page\": \"kelvu://x\"") << latest << "";
        // An allowed scheme isn't enough: with no host behind it the address is refused.
        QTest::newRow("scheme only") << QByteArray(", \"page\": \"https://\"") << latest << "";
        QTest::newRow("relative") << QByteArray(", \"page\": \"x/y\"") << latest << "";
        // The download address is filtered too. A refused one counts as missing, so the dialog
        // offers no download.
        QTest::newRow("windows file address") << QByteArray(", \"urls\": {\"windows\": \"file:///C:/k.exe\"}") << latest << "";
    }
    void dialogAddresses()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, page);
        QFETCH(QString, download);
        // For an empty array constData() points to an empty string, not to null, so those rows
        // simply add no fields.
        checkWith(FakeReply::raw(manifest(release("1.6.1", "58", extra.constData())), 200, "application/json"));
        QCOMPARE(dialogKind(), QStringLiteral("available"));
        QCOMPARE(state->updateDialog().value(QStringLiteral("canDownload")).toBool(), !download.isEmpty());

        state->openReleasePage();
        QVERIFY(KelvuTest::waitUntil([&] { return launcher->launched.size() == 1; }));
        // The release page is opened directly, without the accelerator in front.
        QCOMPARE(launcher->launched.at(0).toString(), page);

        // Changed while the dialog is already up, so the address below shows that the base is read
        // at the tap and not kept from the check.
        KELVU_AWAIT(state->configureAccelerator(QStringLiteral("mirror.example")));
        state->openDownload();
        if (download.isEmpty()) {
            // For what must not happen, with nothing later to mark its moment; a late act would only pass here.
            QTest::qWait(20);
            QCOMPARE(launcher->launched.size(), 1);
        } else {
            QVERIFY(KelvuTest::waitUntil([&] { return launcher->launched.size() == 2; }));
            QCOMPARE(launcher->launched.at(1).toString(), QStringLiteral("https://mirror.example/") + download);
        }
        // The dialog stays up.
        QCOMPARE(dialogKind(), QStringLiteral("available"));
    }

    // A server that never answers: the error after the limit, and "重试" asks again.
    void aHeldReplyTimesOutAndRetryAsksAgain()
    {
        KelvuTest::api().holdReplies(manifestPath());
        // Returns although the reply is held, because the limits set in fetchShort() end the
        // request.
        KELVU_AWAIT(state->checkUpdate());
        QCOMPARE(dialogKind(), QStringLiteral("error"));
        // Only the prefix is compared, as the rest depends on how the request failed.
        QVERIFY2(dialogText().startsWith(QStringLiteral("检查更新失败：")), qPrintable(dialogText()));
        QCOMPARE(KelvuTest::api().requestCount(manifestPath()), 1);

        state->retryUpdate();
        // Read with no wait in between: the retry must have marked itself as running and taken the
        // old error down before it returns.
        QVERIFY(state->checking());
        QVERIFY(state->updateDialog().isEmpty());
        QVERIFY(KelvuTest::waitUntil([&] { return !state->checking(); }));
        QCOMPARE(dialogKind(), QStringLiteral("error"));
        QCOMPARE(KelvuTest::api().requestCount(manifestPath()), 2);
    }

    void aSecondStartWhileCheckingDoesNothing()
    {
        KelvuTest::api().setReply(manifestPath(), FakeReply::raw(manifest(release("1.6.1", "58")), 200, "application/json"));
        // The held reply keeps the first check open while the second start comes in.
        KelvuTest::api().holdReplies(manifestPath());
        state->startCheckUpdate();
        state->startCheckUpdate();
        QCOMPARE(state->checkUpdateSubtitle(), QStringLiteral("正在检查…"));
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(manifestPath()) == 1; }));
        KelvuTest::api().releaseAllHeld(manifestPath());
        QVERIFY(KelvuTest::waitUntil([&] { return !state->checking(); }));
        // Counted only after the check has ended, so a second request sent late in the first one
        // would be seen too.
        QCOMPARE(KelvuTest::api().requestCount(manifestPath()), 1);
        QCOMPARE(state->checkUpdateSubtitle(), QStringLiteral("当前 v1.6.1，检查新版本"));
    }

    // A check still running when the page goes ends without a trace.
    void aPageGoneMidCheckShowsNothing()
    {
        KelvuTest::api().setReply(manifestPath(), FakeReply::raw(manifest(release("1.6.1", "58")), 200, "application/json"));
        KelvuTest::api().holdReplies(manifestPath());
        // Keeps the check running beside the test, so its end can still be seen when the state
        // that began it is gone.
        KelvuTest::Running<bool> checking(finished(state->checkUpdate()));
        QVERIFY(KelvuTest::waitUntil([&] { return KelvuTest::api().requestCount(manifestPath()) == 1; }));
        state.reset();
        KelvuTest::api().releaseAllHeld(manifestPath());
        // The coroutine has to reach its end after its state was destroyed; one that stayed
        // suspended would time out here.
        QVERIFY(KelvuTest::waitUntil([&] { return checking.done(); }));
    }

    // init() has stored the fake's address by now, so getting the default shows that an unstarted
    // state hasn't read the store.
    void aCheckBeforeLoadingUsesTheDefault()
    {
        SettingsPageState fresh;
        QCOMPARE(fresh.acceleratorBase(), UserPreferences::defaultAcceleratorBase());
        QVERIFY(!fresh.loaded());
    }
};

KELVU_TEST_MAIN(TestSettingsPageState)
#include "tst_settings_page_state.moc"
