#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs of its own, where a test may mount one (Linux, with the right to mount; CI may lack it), to
// fill up like a full disk.
class SmallVolume
{
public:
    explicit SmallVolume(qint64 bytes);
    ~SmallVolume();
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why it could not be mounted.
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }

    // Takes all free space but about the given bytes (tmpfs counts in pages), with a file "filler".
    bool fill(qint64 leaveFree = 0);
    // Gives the space back.
    void unfill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};
