#pragma once

#include "core/config/preference_store.h"
#include "core/download/download_manager.h"
#include "support/fakes/fake_connectivity_service.h"
#include "support/fakes/recording_wake_lock.h"
#include "support/media_server.h"
#include "support/wait_site.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <coroutine>
#include <memory>
#include <vector>
#include <optional>

// A download manager over a private folder, the media server, a fake network and a recording wake lock, with
// timings in milliseconds. The task file can be read back as a restart would read it.
class ManagerFixture
{
public:
    explicit ManagerFixture(MediaServer &media) : m_media(media) {}

    // A fresh folder, Wi-Fi, and no manager.
    void reset();

    DownloadManager &create(std::unique_ptr<DownloadTransport> transport = {},
                            std::unique_ptr<DownloadTaskStore> store = {}, const Clock &clock = Clock::system());
    // Creates the manager and awaits its initialisation.
    DownloadManager &start(std::unique_ptr<DownloadTransport> transport = {},
                           std::unique_ptr<DownloadTaskStore> store = {}, const Clock &clock = Clock::system());
    // Ends the manager where it stands, as the end of the process would.
    void stop();
    DownloadManager &manager() { return *m_manager; }

    // One part per media path, numbered from 1.
    DownloadRequest request(qint64 videoId, const QStringList &paths, const QString &quality = QStringLiteral("1080p"));

    // The task list as the file holds it now.
    QList<DownloadTask> stored() const;
    std::optional<DownloadTask> storedTask(const QString &taskId) const;
    // Until both memory and file show the status.
    bool waitForStatus(const QString &taskId, DownloadStatus status, int timeoutMs = KelvuTest::defaultTimeoutMs,
                       KelvuTest::WaitSite where = KelvuTest::WaitSite::here());
    // Writes a task file for the next start.
    void writeTaskFile(const QList<DownloadTask> &tasks) const;

    QString root() const { return m_root.isEmpty() ? m_dir->filePath(QStringLiteral("downloads")) : m_root; }
    // Downloads elsewhere than in the fixture's folder, from the next create() on; reset() undoes it.
    void setRoot(const QString &root) { m_root = root; }
    QString taskFile() const { return m_dir->filePath(QStringLiteral("support/kelvu_downloads.json")); }
    PreferenceStore &preferences() { return *m_preferences; }

    // From now on the resolver holds every answer back until releaseResolver(), which answers them all with
    // these addresses, as a service that has stopped answering does.
    void holdResolver(QList<DownloadPartSource> late);
    void releaseResolver();
    int resolverCalls() const;

    // Whether this process holds the file open. The fixture's storage refuses to delete such a file, as Windows
    // does; false where that cannot be told.
    static bool isOpenHere(const QString &path);

    static QByteArray sha256(const QByteArray &bytes);
    static QByteArray fileSha256(const QString &path);
    static QByteArray readFile(const QString &path);
    // Bytes that differ from one position to the next, so that a splice shows.
    static QByteArray media(qsizetype size, quint32 seed);

    FakeConnectivityService connectivity;
    RecordingWakeLock wakeLock;
    DownloadManager::Settings settings;
    DownloadManager::PartSourceResolver resolver;
    // Every delete of the downloads; by default it refuses a file that is open here.
    DownloadStorage::FileRemover remover;

private:
    struct HeldAnswers;

    MediaServer &m_media;
    std::shared_ptr<HeldAnswers> m_held;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<DownloadManager> m_manager;
};
