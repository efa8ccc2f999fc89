/*
 * Builds download managers for tests over a temporary folder, with the fixture's own connectivity,
 * wake lock, preferences and media server in place of the real surroundings. reset() must run
 * first, since it makes the folder and the preferences that create() hands over; start() also
 * awaits the manager's initialization. One manager lives at a time, and create() stops the one
 * before. Tests then watch its progress through the task file on disk, and can hold back the
 * resolver's answers to choose when they arrive.
 */
#include "manager_fixture.h"

#include "core/download/connectivity_download_environment.h"
#include "core/download/file_download_task_store.h"
#include "core/download/http_client_download_transport.h"
#include "support/await_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace std::chrono_literals;

// An awaitable shared by all calls of the held resolver: co_await on it suspends the call until
// releaseResolver() runs. It has no lock, so calls and release belong on one thread.
struct ManagerFixture::HeldAnswers
{
    QList<DownloadPartSource> late;
    std::vector<std::coroutine_handle<>> waiting;
    bool released = false;
    int calls = 0;

    // After the release, later calls don't suspend at all and answer at once.
    bool await_ready() const noexcept { return released; }
    void await_suspend(std::coroutine_handle<> handle) { waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

void ManagerFixture::holdResolver(QList<DownloadPartSource> late)
{
    m_held = std::make_shared<HeldAnswers>();
    m_held->late = std::move(late);
    // The lambda shares ownership of the state, so the count and the list of waiting calls are the
    // same in each copy of the resolver.
    resolver = [held = m_held](qint64, QString) -> QCoro::Task<QList<DownloadPartSource>> {
        ++held->calls;
        co_await *held;
        co_return held->late;
    };
    // A manager that exists already gets the resolver now; otherwise create() installs it.
    if (m_manager)
        m_manager->partSourceResolver = resolver;
}

int ManagerFixture::resolverCalls() const
{
    // Counts calls as they begin, including those still waiting. It is 0 when nothing was held
    // since the last reset().
    return m_held ? m_held->calls : 0;
}

void ManagerFixture::releaseResolver()
{
    if (!m_held)
        return;
    // Set before anything is resumed: a resumed call may lead to another resolver call, which must
    // pass and not wait for a release that has already happened.
    m_held->released = true;
    // The list is emptied first, so a second release can't resume the same handle twice.
    for (std::coroutine_handle<> waiting : std::exchange(m_held->waiting, {}))
        waiting.resume();
}

void ManagerFixture::reset()
{
    // The old manager must be gone before its temporary folder is deleted by the assignment below.
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    m_root.clear();
    m_preferences = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("support/prefs.json")));
    connectivity.setKinds({ConnectivityService::ConnectionKind::wifi});
    connectivity.failChecks = false;
    wakeLock.toggles.clear();
    wakeLock.failToggles = false;
    releaseResolver();
    m_held.reset();
    resolver = {};
    // Linux lets a process delete a file it still has open. Refusing that here makes a handle left
    // open show up as a failed removal.
    remover = [](const QString &path) { return !isOpenHere(path) && QFile::remove(path); };
    settings = {};
    settings.timings.retryDelay = 5ms; // waits of 10, 20 and 40 ms
    settings.transport.headTimeout = 400ms;
    settings.transport.silenceLimit = 400ms;
    settings.transport.chunkBytes = 64 * 1024;
}

DownloadManager &ManagerFixture::create(std::unique_ptr<DownloadTransport> transport,
                                        std::unique_ptr<DownloadTaskStore> store, const Clock &clock)
{
    // Two managers at once would share the task file, the preferences and the wake lock.
    stop();
    DownloadManager::Dependencies dependencies;
    dependencies.transport = transport ? std::move(transport)
                                       : std::make_unique<HttpClientDownloadTransport>(settings.transport);
    if (!store)
        store = std::make_unique<FileDownloadTaskStore>(taskFile(), clock, 20ms);
    // Copied into the lambda, so this manager keeps its root even if the fixture's root changes
    // later.
    const QString downloads = root();
    dependencies.repository = std::make_unique<DownloadRepository>(
        DownloadStorage([downloads] { return downloads; }, remover), std::move(store), clock);
    dependencies.environment = std::make_unique<ConnectivityDownloadEnvironment>(&connectivity);
    dependencies.wakeLock = &wakeLock;
    dependencies.preferences = m_preferences.get();
    // Kept as a pointer, so the caller's clock has to outlive the manager.
    dependencies.clock = &clock;
    dependencies.settings = settings;
    m_manager = std::make_unique<DownloadManager>(std::move(dependencies));
    m_manager->partSourceResolver = resolver;
    return *m_manager;
}

DownloadManager &ManagerFixture::start(std::unique_ptr<DownloadTransport> transport,
                                       std::unique_ptr<DownloadTaskStore> store, const Clock &clock)
{
    DownloadManager &created = create(std::move(transport), std::move(store), clock);
    KelvuTest::await(created.initialize());
    return created;
}

void ManagerFixture::stop()
{
    // The manager goes first, so it can't react to what closing the media server's side does.
    m_manager.reset();
    m_media.closeAll();
}

DownloadRequest ManagerFixture::request(qint64 videoId, const QStringList &paths, const QString &quality)
{
    DownloadRequest request;
    request.videoId = videoId;
    request.title = QStringLiteral("视频 %1").arg(videoId);
    request.quality = quality;
    request.qualityLabel = quality.toUpper();
    for (qsizetype i = 0; i < paths.size(); ++i)
        request.parts.append({int(i + 1), m_media.url(paths.at(i)).toString()});
    return request;
}

QList<DownloadTask> ManagerFixture::stored() const
{
    QList<DownloadTask> tasks;
    const std::optional<Json> parsed = JsonText::parse(readFile(taskFile()));
    // A missing or unreadable file gives the same empty list as a file without tasks.
    if (!parsed || !parsed->is_array())
        return tasks;
    for (const Json &entry : *parsed)
        tasks.append(DownloadTask::fromMap(entry));
    return tasks;
}

std::optional<DownloadTask> ManagerFixture::storedTask(const QString &taskId) const
{
    for (const DownloadTask &task : stored()) {
        if (task.taskId == taskId)
            return task;
    }
    return std::nullopt;
}

bool ManagerFixture::waitForStatus(const QString &taskId, DownloadStatus status, int timeoutMs,
                                   KelvuTest::WaitSite where)
{
    return KelvuTest::waitUntil(
        [&] {
            for (const DownloadTask &task : m_manager->getTasks()) {
                if (task.taskId == taskId) {
                    // Memory alone isn't enough: the store holds changes back for a short window,
                    // so a test that reads the file or restarts right away could still find the
                    // old status.
                    const std::optional<DownloadTask> onDisk = storedTask(taskId);
                    return task.status == status && onDisk && onDisk->status == status;
                }
            }
            return false;
        },
        timeoutMs, where);
}

void ManagerFixture::writeTaskFile(const QList<DownloadTask> &tasks) const
{
    // Starts as an array, so that no tasks are written as [] and not as null.
    Json maps = Json::array();
    for (const DownloadTask &task : tasks)
        maps.push_back(task.toMap());
    QDir().mkpath(QFileInfo(taskFile()).absolutePath());
    QFile file(taskFile());
    if (file.open(QIODevice::WriteOnly))
        file.write(JsonText::dumpUtf8(maps));
}

bool ManagerFixture::isOpenHere(const QString &path)
{
    // Links under /proc/self/fd point to resolved paths, so the path is resolved too. It comes
    // back empty for a file that doesn't exist, which therefore can't count as open.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return false;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // Descriptors of pipes and sockets look like broken links, which QDir lists only with the
    // System filter.
    const QStringList entries = descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString &entry) {
        return QFile::symLinkTarget(descriptors.filePath(entry)) == file;
    });
}

QByteArray ManagerFixture::sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray ManagerFixture::fileSha256(const QString &path)
{
    // A file that can't be read hashes like an empty one, so compare with the hash of known
    // content.
    return sha256(readFile(path));
}

QByteArray ManagerFixture::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray ManagerFixture::media(qsizetype size, quint32 seed)
{
    // A fixed seed makes the content repeatable: the same size and seed give the same bytes.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        const quint32 word = generator.generate();
        memcpy(bytes.data() + i, &word, 4);
    }
    // Fills the tail that is shorter than a word. With size 10 the loop above writes bytes 0 to 7,
    // and this one writes 8 and 9, so no uninitialized byte remains.
    for (; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}
