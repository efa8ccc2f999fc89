#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Header only, so that programs which must link nothing of the app (the bare window of the startup bench)
// measure the same way as the tests.
namespace KelvuTest {

// This process's resident memory in KiB, or -1 where the system does not tell.
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace KelvuTest
