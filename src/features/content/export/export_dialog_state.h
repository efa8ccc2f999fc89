#pragma once

#include "features/content/export/article_export_data.h"

#include <QCoroTask>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;

// What the export dialog closes with when the user confirmed.
struct ExportDialogResult
{
    ArticleExportOptions options;
    QList<ArticleExportComment> comments;
};
Q_DECLARE_METATYPE(ExportDialogResult)

// The export dialog's choices and the comments it gathers while it is open. A collection that outlives a
// toggle of the box is dropped: every toggle starts a new generation.
class ExportDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QVariant commentAreaId READ commentAreaId WRITE setCommentAreaId NOTIFY controllerChanged FINAL)
    // "markdown" or "image".
    Q_PROPERTY(QString format READ format WRITE setFormat NOTIFY changed FINAL)
    Q_PROPERTY(bool includeComments READ includeComments WRITE toggleComments NOTIFY changed FINAL)
    Q_PROPERTY(bool includeFooter READ includeFooter WRITE setIncludeFooter NOTIFY changed FINAL)
    Q_PROPERTY(double contentScale READ contentScale WRITE setContentScale NOTIFY changed FINAL)
    Q_PROPERTY(bool loadingComments READ loadingComments NOTIFY changed FINAL)
    Q_PROPERTY(bool commentsFailed READ commentsFailed NOTIFY changed FINAL)
    Q_PROPERTY(QString commentSubtitle READ commentSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY changed FINAL)

public:
    // Asks the "获取评论失败" question; tests script it.
    using Confirm = std::function<QCoro::Task<bool>(QVariantMap request)>;

    explicit ExportDialogState(QObject *parent = nullptr);

    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    QVariant commentAreaId() const { return m_commentAreaId ? QVariant(*m_commentAreaId) : QVariant(); }
    void setCommentAreaId(const QVariant &id);

    QString format() const;
    void setFormat(const QString &format);
    ArticleExportFormat exportFormat() const { return m_format; }
    bool includeComments() const { return m_includeComments; }
    bool includeFooter() const { return m_includeFooter; }
    void setIncludeFooter(bool include);
    double contentScale() const { return m_contentScale; }
    void setContentScale(double scale);
    bool loadingComments() const { return m_loadingComments; }
    bool commentsFailed() const { return m_commentsFailed; }
    const std::optional<QList<ArticleExportComment>> &comments() const { return m_comments; }
    QString commentSubtitle() const;
    // "×" and the scale with one decimal.
    QString scaleText() const;

    // Every top-level comment with its replies.
    static int countAll(const QList<ArticleExportComment> &comments);

    Q_INVOKABLE void toggleComments(bool include);
    // Confirms the choices: emits submitted once with an ExportDialogResult, or nothing when the user
    // keeps the dialog open.
    Q_INVOKABLE void submit();
    QCoro::Task<> submitChoices();
    QCoro::Task<> loadComments(qint64 areaId);

Q_SIGNALS:
    void controllerChanged();
    void changed();
    void submitted(const QVariant &result);

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    std::optional<qint64> m_commentAreaId;
    Confirm m_confirm;

    ArticleExportFormat m_format = ArticleExportFormat::image;
    bool m_includeComments = false;
    bool m_includeFooter = false;
    double m_contentScale = 2.0;
    std::optional<QList<ArticleExportComment>> m_comments;
    bool m_loadingComments = false;
    bool m_commentsFailed = false;
    quint64 m_generation = 0;
};
