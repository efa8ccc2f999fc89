/*
 * Maps each preference to a fixed key and a default in the shared PreferenceStore. Loads ask the
 * store for a value of one type and put the default in place of none; saves pass the value on and
 * drop the success flag. Nothing is kept in the object, so the static methods work without the QML
 * singleton. The keys and the stored forms are the contract with existing files: changing one
 * makes earlier values fall back to their defaults.
 */
#include "core/config/user_preferences.h"

#include "core/config/preference_store.h"
#include "core/common/value_converters.h"

#include <QJSEngine>

namespace {

PreferenceStore &store()
{
    return PreferenceStore::shared();
}

// The fallback also replaces a value of the wrong type: with a fallback of true, a stored text
// "false" or number 0 still gives true.
bool loadBool(const char *key, bool fallback)
{
    return store().readBool(QString::fromLatin1(key)).value_or(fallback);
}

void saveBool(const char *key, bool value)
{
    store().writeBool(QString::fromLatin1(key), value);
}

// Any finite number is returned as stored, with no range check; callers that need limits must
// apply them.
double loadDouble(const char *key, double fallback)
{
    return store().readDouble(QString::fromLatin1(key)).value_or(fallback);
}

// An infinity or NaN reaches the file as null, so a later load from it gives the default.
void saveDouble(const char *key, double value)
{
    store().writeDouble(QString::fromLatin1(key), value);
}

// Keeps the first occurrence of each text in order: ["7", "3", "7"] becomes ["7", "3"]. The lookup
// is linear, so the cost grows with the square of the length.
QStringList distinct(const QStringList &texts)
{
    QStringList unique;
    for (const QString &text : texts) {
        if (!unique.contains(text))
            unique.append(text);
    }
    return unique;
}

} // namespace

QString UserPreferences::defaultAcceleratorBase()
{
    return QStringLiteral("https://gh.kelvu.community/");
}

bool UserPreferences::loadAutoPlay()
{
    return loadBool("pref.autoplay", true);
}

void UserPreferences::saveAutoPlay(bool value)
{
    saveBool("pref.autoplay", value);
}

QString UserPreferences::loadDefaultQuality()
{
    // An empty text means no choice was stored; a stored empty text looks the same.
    return store().readString(QStringLiteral("pref.default_quality")).value_or(QString());
}

void UserPreferences::saveDefaultQuality(const QString &value)
{
    store().writeString(QStringLiteral("pref.default_quality"), value);
}

QString UserPreferences::loadAcceleratorBase()
{
    const QString stored =
        trimmedText(store().readString(QStringLiteral("pref.accelerator_base")).value_or(QString()));
    // A blank stored value counts as none, so saving an empty or all-space text brings the default
    // back. The default ends in a slash, but none is added to a stored value.
    return stored.isEmpty() ? defaultAcceleratorBase() : stored;
}

void UserPreferences::saveAcceleratorBase(const QString &value)
{
    store().writeString(QStringLiteral("pref.accelerator_base"), trimmedText(value));
}

bool UserPreferences::loadBackgroundNotifications()
{
    return loadBool("pref.background_notifications", true);
}

void UserPreferences::saveBackgroundNotifications(bool value)
{
    saveBool("pref.background_notifications", value);
}

bool UserPreferences::loadAutoSignIn()
{
    return loadBool("pref.auto_sign_in", false);
}

void UserPreferences::saveAutoSignIn(bool value)
{
    saveBool("pref.auto_sign_in", value);
}

double UserPreferences::loadLandscapeSideRatio()
{
    // The default is one third.
    return loadDouble("pref.landscape_side_ratio", 1.0 / 3.0);
}

void UserPreferences::saveLandscapeSideRatio(double value)
{
    saveDouble("pref.landscape_side_ratio", value);
}

bool UserPreferences::loadBackgroundPlay()
{
    return loadBool("pref.background_play", false);
}

void UserPreferences::saveBackgroundPlay(bool value)
{
    saveBool("pref.background_play", value);
}

bool UserPreferences::loadFullCommentInput()
{
    // The key is worded differently from the method; it has to stay as it is for stored choices to
    // be found.
    return loadBool("pref.article_full_comment_input", false);
}

void UserPreferences::saveFullCommentInput(bool value)
{
    saveBool("pref.article_full_comment_input", value);
}

double UserPreferences::loadDanmakuSize()
{
    return loadDouble("pref.danmaku_size", 20.0);
}

void UserPreferences::saveDanmakuSize(double value)
{
    saveDouble("pref.danmaku_size", value);
}

double UserPreferences::loadDanmakuOpacity()
{
    return loadDouble("pref.danmaku_opacity", 1.0);
}

void UserPreferences::saveDanmakuOpacity(double value)
{
    saveDouble("pref.danmaku_opacity", value);
}

bool UserPreferences::loadDanmakuOn()
{
    return loadBool("pref.danmaku_on", true);
}

void UserPreferences::saveDanmakuOn(bool value)
{
    saveBool("pref.danmaku_on", value);
}

bool UserPreferences::loadShowDislike()
{
    return loadBool("pref.player_show_dislike", false);
}

void UserPreferences::saveShowDislike(bool value)
{
    saveBool("pref.player_show_dislike", value);
}

bool UserPreferences::loadArticleScrollbar()
{
    return loadBool("pref.article_scrollbar", false);
}

void UserPreferences::saveArticleScrollbar(bool value)
{
    saveBool("pref.article_scrollbar", value);
}

ProfileEntryLayout UserPreferences::loadProfileEntryLayout()
{
    const auto stored = store().readString(QStringLiteral("pref.profile_entry_layout"));
    // Only the exact, case-sensitive "card" selects cards. A missing value, "Card" or an unknown
    // name gives the list.
    return stored == QStringLiteral("card") ? ProfileEntryLayout::Card : ProfileEntryLayout::List;
}

void UserPreferences::saveProfileEntryLayout(ProfileEntryLayout layout)
{
    // Stored by name, so reordering the enum does not change what an existing file means.
    store().writeString(QStringLiteral("pref.profile_entry_layout"),
                        layout == ProfileEntryLayout::Card ? QStringLiteral("card") : QStringLiteral("list"));
}

QStringList UserPreferences::loadLatestMarkedIds()
{
    // Repeats are removed on load as well, since the file may hold a list that was not written by
    // the save below. A single non-text element makes the store give none, and so an empty list
    // here.
    return distinct(store().readStringList(QStringLiteral("pref.latest_marked_ids")).value_or(QStringList()));
}

void UserPreferences::saveLatestMarkedIds(const QStringList &ids)
{
    // Replaces the whole stored list; to add one id, a caller loads, appends and saves.
    store().writeStringList(QStringLiteral("pref.latest_marked_ids"), distinct(ids));
}

UserPreferences *UserPreferences::instance()
{
    // Created on first use and never deleted, so the pointer stays valid until the process ends.
    static UserPreferences *preferences = new UserPreferences;
    return preferences;
}

UserPreferences *UserPreferences::create(QQmlEngine *, QJSEngine *)
{
    UserPreferences *preferences = instance();
    // Without this the QML engine would own the returned object and could delete it, leaving
    // instance() with a dangling pointer.
    QJSEngine::setObjectOwnership(preferences, QJSEngine::CppOwnership);
    return preferences;
}
