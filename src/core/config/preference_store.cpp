/*
 * Keeps the preferences as one JSON object on disk and leaves the file handling to QSettings. A
 * typed read goes through read(), where readJson and toVariant turn JSON into variants, and then
 * checks the variant's type instead of letting QVariant convert it. Typed writes and remove() meet
 * in write(), which moves an unparsable file aside before QSettings saves through writeJson and
 * toJson. The two conversions must stay matched, because the type toVariant picks decides which
 * reader accepts a value.
 */
#include "core/config/preference_store.h"

#include "core/common/app_paths.h"
#include "core/common/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return qlonglong(value.get<qint64>());
    // Unsigned numbers that fit are narrowed to the signed type, so 5 has one variant type
    // whichever way the parser classed it. Only values above 2^63 - 1 stay unsigned.
    case Json::value_t::number_unsigned: {
        const auto number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return qlonglong(number);
        return qulonglong(number);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return JsonText::toQString(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        // An array of texts becomes a QStringList, the type writeStringList stores. An empty array
        // passes the test too and gives an empty QStringList, while ["a", 1] becomes a
        // QVariantList.
        bool allText = true;
        for (const Json &element : value)
            allText = allText && element.is_string();
        if (allText) {
            QStringList texts;
            for (const Json &element : value)
                texts.append(JsonText::toQString(element.get_ref<const std::string &>()));
            return texts;
        }
        QVariantList list;
        for (const Json &element : value)
            list.append(toVariant(element));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(JsonText::toQString(it.key()), toVariant(it.value()));
        return map;
    }
    // A JSON null becomes an invalid variant, which no typed reader accepts.
    default:
        return {};
    }
}

// The inverse of toVariant, chosen by the variant's own type; lists and maps are converted
// recursively. A type without a case here is written as null, so its value is lost.
Json toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return qint64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return quint64(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // JSON has no infinity or NaN, so those are written as null and read back from the file as
        // none.
        const double number = value.toDouble();
        return std::isfinite(number) ? Json(number) : Json();
    }
    case QMetaType::QString:
        return JsonText::toStd(value.toString());
    case QMetaType::QStringList: {
        Json array = Json::array();
        for (const QString &text : value.toStringList())
            array.push_back(JsonText::toStd(text));
        return array;
    }
    case QMetaType::QVariantList: {
        Json array = Json::array();
        for (const QVariant &element : value.toList())
            array.push_back(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[JsonText::toStd(it.key())] = toJson(it.value());
        return object;
    }
    default:
        return nullptr;
    }
}

// Lists the integer types that readInt and readDouble accept. Bool is left out, so a stored true
// does not read as 1.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A file we cannot parse is moved aside before a write replaces it, so nothing in it is lost. QSettings
// reports a parse failure only to the first reader of a file, so the file is checked here.
bool keepUnreadableFile(const QString &filePath)
{
    QFile file(filePath);
    // A missing or empty file holds nothing worth keeping, so the write may go ahead.
    if (!file.exists() || file.size() == 0)
        return true;
    // A file that exists but cannot be opened may still hold good data, so the write is refused.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QSettings::SettingsMap ignored;
    if (PreferenceStore::readJson(file, ignored))
        return true;
    // Closed before the rename, since Windows does not rename a file that is open here.
    file.close();
    const QString aside = filePath + QStringLiteral(".broken");
    // QFile::rename does not overwrite, so an earlier copy has to go first. Only the latest
    // unreadable file is kept, and a failed rename makes write() give up.
    QFile::remove(aside);
    return QFile::rename(filePath, aside);
}

} // namespace

PreferenceStore::PreferenceStore(QString filePath) : m_filePath(std::move(filePath)) {}

PreferenceStore &PreferenceStore::shared()
{
    // Built on the first call, which also fixes the path for the rest of the run.
    static PreferenceStore store(defaultFilePath());
    return store;
}

QString PreferenceStore::defaultFilePath()
{
    return QDir(AppPaths::supportDir()).filePath(QStringLiteral("kelvu_preferences.json"));
}

QSettings::Format PreferenceStore::jsonFormat()
{
    // The static makes registration happen once; Qt has only a limited number of custom formats,
    // and each registration takes one. Keys are case-sensitive, as they are in JSON.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("json"), &PreferenceStore::readJson, &PreferenceStore::writeJson,
                                  Qt::CaseSensitive);
    return format;
}

// Fills the map from the top-level members. A nested object stays one QVariantMap under its key
// and is not spread into QSettings groups. Text that is no JSON object returns false and leaves
// the map untouched.
bool PreferenceStore::readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const std::optional<Json> root = JsonText::parse(device.readAll());
    if (!root || !root->is_object())
        return false;
    for (auto it = root->begin(); it != root->end(); ++it)
        map.insert(JsonText::toQString(it.key()), toVariant(it.value()));
    return true;
}

bool PreferenceStore::writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    Json root = Json::object();
    for (auto it = map.begin(); it != map.end(); ++it)
        root[JsonText::toStd(it.key())] = toJson(it.value());
    // Invalid UTF-8 is replaced, because the default error handler of dump would throw out of the
    // QSettings callback. Non-ASCII text is written unescaped.
    const std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    // A short write counts as failure, which QSettings then reports through its status.
    return device.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QVariant PreferenceStore::read(const QString &key) const
{
    // A new QSettings per read: it notices when the file changed on disk since the last read.
    const QSettings settings(m_filePath, jsonFormat());
    return settings.value(key);
}

bool PreferenceStore::write(const QString &key, const QVariant &value)
{
    // The folder may not exist on a first run. The result is not checked here, as a missing folder
    // shows up when the settings are synced.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    if (!keepUnreadableFile(m_filePath))
        return false;
    QSettings settings(m_filePath, jsonFormat());
    // An invalid variant stands for removal, which is how remove() shares this path. An empty text
    // is still a valid variant and is stored.
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    // Writes the change now instead of when the object is destroyed, so that the status below
    // covers the write itself.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// Looks only for the key, not at its type: for a key that holds a text this is true while readBool
// gives none.
bool PreferenceStore::contains(const QString &key) const
{
    const QSettings settings(m_filePath, jsonFormat());
    return settings.contains(key);
}

std::optional<bool> PreferenceStore::readBool(const QString &key) const
{
    const QVariant value = read(key);
    // The type is checked because toBool() would also convert texts and numbers, and a mistyped
    // value must give none.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<qint64> PreferenceStore::readInt(const QString &key) const
{
    const QVariant value = read(key);
    if (!isInteger(value))
        return std::nullopt;
    // Only values above 2^63 - 1 arrive unsigned from the file; the cast keeps their bits, so
    // 18446744073709551615 reads as -1.
    if (value.typeId() == QMetaType::ULongLong)
        return qint64(value.toULongLong());
    return value.toLongLong();
}

std::optional<double> PreferenceStore::readDouble(const QString &key) const
{
    const QVariant value = read(key);
    // Integers are accepted because a file may say 20 where 20.0 is meant, and toVariant makes an
    // integer of that.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float && !isInteger(value))
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QString> PreferenceStore::readString(const QString &key) const
{
    const QVariant value = read(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QStringList> PreferenceStore::readStringList(const QString &key) const
{
    const QVariant value = read(key);
    // An empty stored list is returned as an empty list, which callers can tell from none.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    // One element of another type rejects the whole list: ["a", 1] gives none, not ["a"].
    for (const QVariant &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

bool PreferenceStore::writeBool(const QString &key, bool value)
{
    return write(key, value);
}

bool PreferenceStore::writeInt(const QString &key, qint64 value)
{
    return write(key, qlonglong(value));
}

bool PreferenceStore::writeDouble(const QString &key, double value)
{
    return write(key, value);
}

bool PreferenceStore::writeString(const QString &key, const QString &value)
{
    return write(key, value);
}

bool PreferenceStore::writeStringList(const QString &key, const QStringList &values)
{
    return write(key, values);
}

bool PreferenceStore::remove(const QString &key)
{
    return write(key, QVariant());
}
