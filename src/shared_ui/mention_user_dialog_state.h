#pragma once

#include "features/home/records/user_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;
class InlineEmojiInputState;
class QJSEngine;
class QQmlEngine;

// The "@ 用户" dialog's search: 400 ms after the last keystroke, at once on submit; only the newest query's
// answer is shown.
class MentionUserDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    // What the result area says while there is no list: "没有找到相关用户" or "输入用户名开始搜索".
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed FINAL)

public:
    using SearchUsers = std::function<QCoro::Task<QList<UserProfile>>(QString)>;

    struct Timings
    {
        int debounceMs = 400;
    };

    explicit MentionUserDialogState(QObject *parent = nullptr);
    ~MentionUserDialogState() override;

    QObject *controllerObject() const;
    void setController(QObject *controller);
    void setSearchUsers(SearchUsers search) { m_search = std::move(search); }
    void setTimings(Timings timings) { m_timings = timings; }

    QVariantList results() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QString emptyText() const;

    Q_INVOKABLE void typed(const QString &text);
    Q_INVOKABLE void submitted(const QString &text);
    // The dialog's result for a result row: {mentionId, mentionName}.
    Q_INVOKABLE QVariantMap pick(int index) const;

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QCoro::Task<> runSearch(QString text);

    QPointer<AppController> m_controller;
    SearchUsers m_search;
    Timings m_timings;
    QTimer m_debounce;
    QString m_pendingText;
    QString m_fieldText;
    QList<UserProfile> m_results;
    bool m_loading = false;
    QString m_error;
    quint64 m_generation = 0;
};

// The mention button of the composer and the reply dialog: asks in the dialog, writes the token into the input.
class MentionPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString dialogName = QStringLiteral("MentionUserDialog");

    explicit MentionPicker(QObject *parent) : QObject(parent) {}
    static MentionPicker *create(QQmlEngine *, QJSEngine *);

    // The member picked, as {mentionId, mentionName}; none when the dialog was cancelled.
    static QCoro::Task<std::optional<QVariantMap>> askMentionUser(AppController *controller);
    Q_INVOKABLE void pick(QObject *controller, QObject *input);
};
