#include "core/platform/keychain_secure_storage.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, LaterDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(service));
    // The coroutine reads the job's outcome after it finished, so it must not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and resumes once it has finished, also when it finishes inside start().
QCoro::Task<> finished(QKeychain::Job *job)
{
    auto done = std::make_shared<bool>(false);
    const QMetaObject::Connection connection =
        QObject::connect(job, &QKeychain::Job::finished, job, [done] { *done = true; });
    job->start();
    if (!*done)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(connection);
}

// The keyring's own description of the failure; it never contains the value.
SecureStorageError failure(const QKeychain::Job &job)
{
    return SecureStorageError(job.errorString());
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service, QObject *parent)
    : SecureStorage(parent), m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await finished(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw failure(*job);
    }
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await finished(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure(*job);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await finished(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job);
}
