#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The state of a download task or part. The order of the values is fixed; each is stored by its name.
class DownloadStatus
{
public:
    enum Value { pending, downloading, paused, completed, failed, canceled };

    constexpr DownloadStatus(Value value = pending) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static QList<DownloadStatus> values();
    // The value whose name is exactly the text; anything else, the empty text included, is pending.
    static DownloadStatus fromStorageName(QStringView name);

    QString storageName() const;
    QString label() const;
    // "DownloadStatus.<name>", for diagnostics.
    QString toString() const;

private:
    Value m_value;
};
