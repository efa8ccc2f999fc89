#pragma once

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppController;
class PendingResult;

// The daily sign-in page and its ranking page: everything they show comes from the controller, read again
// (today's date included) whenever the controller changes. The sign page runs the sign-in and the make-up.
class SignPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // At most this many rank rows; -1 for every one (the ranking page).
    Q_PROPERTY(int rankLimit READ rankLimit WRITE setRankLimit NOTIFY changed FINAL)

    Q_PROPERTY(QString monthTimesText READ monthTimesText NOTIFY changed FINAL)
    Q_PROPERTY(QString allTimesText READ allTimesText NOTIFY changed FINAL)
    Q_PROPERTY(bool signedToday READ signedToday NOTIFY changed FINAL)
    Q_PROPERTY(bool signing READ signing NOTIFY changed FINAL)
    Q_PROPERTY(bool canSign READ canSign NOTIFY changed FINAL)
    Q_PROPERTY(QString infoError READ infoError NOTIFY changed FINAL)

    // {rank, userId, name, avatar, nameColor, rankColor, countText, tappable}
    Q_PROPERTY(QVariantList rankRows READ rankRows NOTIFY changed FINAL)
    // "loading", "error", "empty" or "rows"; the message goes with error and empty.
    Q_PROPERTY(QString rankBody READ rankBody NOTIFY changed FINAL)
    Q_PROPERTY(QString rankMessage READ rankMessage NOTIFY changed FINAL)

    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed FINAL)
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY changed FINAL)
    // {day, signed, today, tappable}
    Q_PROPERTY(QVariantList days READ days NOTIFY changed FINAL)

    // {label, text, reached}; empty while the awards are not loaded.
    Q_PROPERTY(QVariantList awardRows READ awardRows NOTIFY changed FINAL)

public:
    explicit SignPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    int rankLimit() const { return m_rankLimit; }
    void setRankLimit(int limit);

    // The local date of the controller's clock, read at each call.
    QDate today() const;

    QString monthTimesText() const;
    QString allTimesText() const;
    bool signedToday() const;
    bool signing() const;
    bool canSign() const;
    QString infoError() const;
    QVariantList rankRows() const;
    QString rankBody() const;
    QString rankMessage() const;
    QString monthTitle() const;
    int leadingBlanks() const;
    QVariantList days() const;
    QVariantList awardRows() const;

    QCoro::Task<> sign();
    QCoro::Task<> signAgain(int day);

    // The sign page's loads; none is awaited.
    Q_INVOKABLE void start();
    // The ranking page's load, on open and on pull.
    Q_INVOKABLE void startRank();
    Q_INVOKABLE PendingResult *refreshRank();
    Q_INVOKABLE void startSign();
    Q_INVOKABLE void startSignAgain(int day);
    Q_INVOKABLE void openRankPage();
    // A ranking row's member as the row holds it (text, see idFromValue); nothing for one naming nobody.
    Q_INVOKABLE void openProfile(const QVariant &userId);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_watch;
    int m_rankLimit = 3;
};
