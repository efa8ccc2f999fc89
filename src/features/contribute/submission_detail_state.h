#pragma once

#include "features/home/records/submission_detail.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>
#include <optional>

class AppController;

// One request for the detail, which any number of waits can await: a task can be awaited once only, but the
// delete waits for the load that is running, and the page shows it too.
class SubmissionDetailRequest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool done() const { return m_done; }
    const std::optional<SubmissionDetail> &detail() const { return m_detail; }
    const QString &error() const { return m_error; }

    void finish(std::optional<SubmissionDetail> detail, QString error);
    // Completes once the request has finished (at once when it has); never throws.
    QCoro::Task<> wait();

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    std::optional<SubmissionDetail> m_detail;
    QString m_error;
};

// The submission detail page's state: the shown request, the delete and the edit.
class SubmissionDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The submission as the page is handed it (text, see idFromValue); null while it names none.
    Q_PROPERTY(QVariant submissionId READ submissionIdValue WRITE setSubmissionId NOTIFY controllerChanged FINAL)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY changed FINAL)
    // "加载失败：…" when the shown request failed.
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed FINAL)
    // "资源 ID <n>", or "" without one.
    Q_PROPERTY(QString resourceText READ resourceText NOTIFY changed FINAL)
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY changed FINAL)
    Q_PROPERTY(QStringList tags READ tags NOTIFY changed FINAL)
    // Filtered; "" for none or a refused one.
    Q_PROPERTY(QString cover READ cover NOTIFY changed FINAL)
    Q_PROPERTY(QString summary READ summary NOTIFY changed FINAL)

public:
    explicit SubmissionDetailState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    // 0 while the page was handed no id it can read: the load and the delete are refused before they are sent.
    qint64 submissionId() const { return m_submissionId; }
    void setSubmissionId(const QVariant &id);
    QVariant submissionIdValue() const { return m_submissionId > 0 ? QVariant(m_submissionId) : QVariant(); }
    int type() const { return m_type; }
    void setType(int type);

    bool loading() const { return m_request && !m_request->done(); }
    bool loaded() const { return detail() != nullptr; }
    QString error() const;
    QString statusLabel() const;
    QString resourceText() const;
    QString shownTitle() const;
    QStringList tags() const;
    QString cover() const;
    QString summary() const;
    const SubmissionDetail *detail() const;

    QCoro::Task<> reload();
    QCoro::Task<> deleteSubmission();
    QCoro::Task<> edit();

    Q_INVOKABLE void start();
    Q_INVOKABLE void startReload();
    Q_INVOKABLE void startDelete();
    Q_INVOKABLE void startEdit();
    Q_INVOKABLE void openTag(const QString &tag);

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    // Starts a request and shows it.
    SubmissionDetailRequest *request();
    static QCoro::Task<> fetch(QPointer<AppController> controller, qint64 id, QPointer<SubmissionDetailRequest> into);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    qint64 m_submissionId = 0;
    int m_type = 0;
    QPointer<SubmissionDetailRequest> m_request;
    bool m_started = false;
};
