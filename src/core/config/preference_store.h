#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The client's one key-value preference store: a JSON file in the application-support folder, kept through
// QSettings. Reads never fail: a missing key, a value of another type or an unreadable file gives none, and
// the caller supplies its default. Writes report whether the store took the value; callers that must not fail
// ignore the answer. A write replaces the file atomically, so a crash mid-write leaves the previous file.
class PreferenceStore
{
public:
    explicit PreferenceStore(QString filePath);

    // The store of this run, "kelvu_preferences.json" in AppPaths::supportDir().
    static PreferenceStore &shared();
    static QString defaultFilePath();

    const QString &filePath() const { return m_filePath; }

    bool contains(const QString &key) const;
    std::optional<bool> readBool(const QString &key) const;
    // Any integer the file holds; beyond 64 bits the low 64 bits.
    std::optional<qint64> readInt(const QString &key) const;
    // A real or an integer; infinities and NaN count as unreadable.
    std::optional<double> readDouble(const QString &key) const;
    std::optional<QString> readString(const QString &key) const;
    // None unless every element is a text.
    std::optional<QStringList> readStringList(const QString &key) const;

    bool writeBool(const QString &key, bool value);
    bool writeInt(const QString &key, qint64 value);
    bool writeDouble(const QString &key, double value);
    bool writeString(const QString &key, const QString &value);
    bool writeStringList(const QString &key, const QStringList &values);
    bool remove(const QString &key);

    // The file format, registered once with QSettings; public so that tests can reach the encoding.
    static QSettings::Format jsonFormat();
    static bool readJson(QIODevice &device, QSettings::SettingsMap &map);
    static bool writeJson(QIODevice &device, const QSettings::SettingsMap &map);

private:
    QVariant read(const QString &key) const;
    bool write(const QString &key, const QVariant &value);

    QString m_filePath;
};
