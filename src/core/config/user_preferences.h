#pragma once

#include "core/config/profile_entry_layout.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Typed reads and writes of the user's preferences in the shared preference store. Every operation reads or
// writes one key anew; there is no cache. Loads never fail (the default stands in for a missing, mistyped or
// unreadable value); saves swallow every failure. QML reaches the same operations through the singleton.
class UserPreferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The update-download accelerator used when none is stored.
    Q_INVOKABLE static QString defaultAcceleratorBase();

    Q_INVOKABLE static bool loadAutoPlay();
    Q_INVOKABLE static void saveAutoPlay(bool value);
    Q_INVOKABLE static QString loadDefaultQuality();
    Q_INVOKABLE static void saveDefaultQuality(const QString &value);
    // Trimmed, never empty.
    Q_INVOKABLE static QString loadAcceleratorBase();
    Q_INVOKABLE static void saveAcceleratorBase(const QString &value);
    Q_INVOKABLE static bool loadBackgroundNotifications();
    Q_INVOKABLE static void saveBackgroundNotifications(bool value);
    Q_INVOKABLE static bool loadAutoSignIn();
    Q_INVOKABLE static void saveAutoSignIn(bool value);
    Q_INVOKABLE static double loadLandscapeSideRatio();
    Q_INVOKABLE static void saveLandscapeSideRatio(double value);
    Q_INVOKABLE static bool loadBackgroundPlay();
    Q_INVOKABLE static void saveBackgroundPlay(bool value);
    Q_INVOKABLE static bool loadFullCommentInput();
    Q_INVOKABLE static void saveFullCommentInput(bool value);
    Q_INVOKABLE static double loadDanmakuSize();
    Q_INVOKABLE static void saveDanmakuSize(double value);
    Q_INVOKABLE static double loadDanmakuOpacity();
    Q_INVOKABLE static void saveDanmakuOpacity(double value);
    Q_INVOKABLE static bool loadDanmakuOn();
    Q_INVOKABLE static void saveDanmakuOn(bool value);
    Q_INVOKABLE static bool loadShowDislike();
    Q_INVOKABLE static void saveShowDislike(bool value);
    Q_INVOKABLE static bool loadArticleScrollbar();
    Q_INVOKABLE static void saveArticleScrollbar(bool value);
    Q_INVOKABLE static ProfileEntryLayouts::ProfileEntryLayout loadProfileEntryLayout();
    Q_INVOKABLE static void saveProfileEntryLayout(ProfileEntryLayouts::ProfileEntryLayout layout);
    // The marked latest-content items: distinct, in the order they were first added.
    Q_INVOKABLE static QStringList loadLatestMarkedIds();
    Q_INVOKABLE static void saveLatestMarkedIds(const QStringList &ids);

    // The QML singleton; owned by C++.
    static UserPreferences *instance();
    static UserPreferences *create(QQmlEngine *, QJSEngine *);

private:
    UserPreferences() = default;
};
