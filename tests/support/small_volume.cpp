/*
 * Mounts a size-limited tmpfs over a temporary directory, or keeps the reason in m_error when it
 * cannot.
 */
#include "support/small_volume.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#endif

SmallVolume::SmallVolume(qint64 bytes)
{
#ifdef Q_OS_LINUX
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = QString::fromLocal8Bit(std::strerror(errno));
#else
    Q_UNUSED(bytes);
    m_error = QStringLiteral("no tmpfs on this system");
#endif
}

SmallVolume::~SmallVolume()
{
#ifdef Q_OS_LINUX
    // Detaching works even with files still open, and comes before m_dir, destroyed after this
    // body, removes the directory.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

// Call only while mounted: otherwise path() is an ordinary directory and the loop would fill the
// disk behind it.
bool SmallVolume::fill(qint64 leaveFree)
{
    QFile filler(path() + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) > 0) {
    }
    // Cutting the tail gives space back: a 1048576-byte filler with leaveFree 8192 shrinks to
    // 1040384.
    return filler.resize(std::max<qint64>(0, filler.size() - leaveFree));
}

void SmallVolume::unfill()
{
    QFile::remove(path() + QStringLiteral("/filler"));
}
