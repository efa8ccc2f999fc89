#include "app/controller/app_controller.h"
#include "core/download/download_manager.h"
#include "core/platform/connectivity_service.h"
#include "core/platform/platform_registry.h"
#include "features/auth/session_store.h"
#include "startup_fixture.h"
#include "support/await_task.h"
#include "support/fakes/fake_deep_link_source.h"
#include "support/fakes/recording_audio_service.h"
#include "support/fakes/recording_audio_session.h"
#include "support/fakes/recording_window_manager.h"

#include <QCoroSignal>

namespace {

// A connectivity check that answers only when released, so the download manager's start stays open.
class HeldConnectivity final : public ConnectivityService
{
    Q_OBJECT

public:
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override
    {
        ++checks;
        co_await qCoro(this, &HeldConnectivity::released);
        co_return QList<ConnectionKind>{ConnectionKind::wifi};
    }
    int checks = 0;

Q_SIGNALS:
    void released();
};

// A secure store whose reads answer only when released, so restoring the saved accounts stays open.
class HeldSecureStorage final : public SecureStorage
{
    Q_OBJECT

public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        readKeys.append(key);
        co_await qCoro(this, &HeldSecureStorage::released);
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
    QStringList readKeys;

Q_SIGNALS:
    void released();
};

} // namespace

// Start-up on a platform where every optional facility fails, and where the jobs it starts do not end.
class TestKelvuMainFailures : public QObject
{
    Q_OBJECT

    RecordingWindowManager windows;
    RecordingAudioService audio;
    RecordingAudioSession session;
    FakeDeepLinkSource links;
    HeldConnectivity connectivity;
    HeldSecureStorage storage;

private Q_SLOTS:
    void initTestCase()
    {
        windows.failInitialization = true;
        audio.fail = true;
        session.fail = true;
        links.failInitial = true;
        PlatformRegistry::registerService(WindowManager::serviceName(), &windows);
        PlatformRegistry::registerService(BackgroundAudioService::serviceName(), &audio);
        PlatformRegistry::registerService(AudioSession::serviceName(), &session);
        PlatformRegistry::registerService(DeepLinkSource::serviceName(), &links);
        PlatformRegistry::registerService(ConnectivityService::serviceName(), &connectivity);
        PlatformRegistry::registerService(SecureStorage::registryName, &storage);
    }

    void init() { KelvuTest::clearStandardFolders(); }

    void theRootViewAppearsThoughEveryFacilityFails()
    {
        StartupTest::Started app;
        QVERIFY(app.shown());
        QVERIFY(app.rootView());
        QVERIFY(app.shell());
        QVERIFY(app.rootView()->isVisible());
        QCOMPARE(app.rootView()->size(), QSizeF(800, 900));
        QCOMPARE(windows.initializations, 1);
        QCOMPARE(audio.initializations, 1);
        QCOMPARE(session.configurations.size(), 1);
        QCOMPARE(links.initialQueries, 1);

        // Shown while the accounts are still being read and the download manager still starts.
        QVERIFY(KelvuTest::waitUntil([&] { return storage.readKeys.contains(SessionStore::accountsKey); }));
        QCOMPARE(connectivity.checks, 1);
        auto managerStart = DownloadManager::instance().initialize();
        QVERIFY(!managerStart.isReady());
        auto *controller = qobject_cast<AppController *>(app.controller());
        QVERIFY(controller);
        QVERIFY(!controller->signedIn());

        // Both go on once their waits end; the download manager answers only after its start.
        Q_EMIT storage.released();
        Q_EMIT connectivity.released();
        KELVU_AWAIT(std::move(managerStart));
    }

    // Each step waits for the one before: nothing after the audio service runs while it is still busy.
    void aSlowAudioServiceHoldsBackWhatFollows()
    {
        audio.hold = true;
        const int configured = int(session.configurations.size());
        const int initializations = audio.initializations;
        StartupTest::Started app;
        QVERIFY(app.shown());
        // The start stands at the audio service, which holds it there.
        QVERIFY2(KelvuTest::waitUntil([&] { return audio.initializations > initializations; }),
                 "the start to reach the audio service");
        QCOMPARE(int(session.configurations.size()), configured);
        QVERIFY(!app.rootView());

        audio.hold = false;
        audio.release();
        QVERIFY(KelvuTest::waitUntil([&] { return app.rootView() != nullptr; }));
        QCOMPARE(int(session.configurations.size()), configured + 1);
        QVERIFY(app.shell());
    }
};

KELVU_GUI_TEST_MAIN(TestKelvuMainFailures)
#include "tst_kelvu_main_failures.moc"
