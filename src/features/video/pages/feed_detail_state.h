#pragma once

#include "core/network/content_preview.h"
#include "features/home/records/feed_detail.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The page of one feed post: the post asked for once (again on "重试"), the card the interaction row works
// on, the image grid's cells, and the composer that opens once and stays open.
class FeedDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY changed FINAL)
    // The post as the page is handed it (text, see idFromValue); null while it names nothing.
    Q_PROPERTY(QVariant feedId READ feedIdValue WRITE setFeedId NOTIFY changed FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)
    Q_PROPERTY(FeedDetail detail READ detail NOTIFY statusChanged FINAL)
    Q_PROPERTY(ContentPreview card READ card NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString body READ body NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString authorName READ authorName NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString authorLetter READ authorLetter NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString dateText READ dateText NOTIFY statusChanged FINAL)
    Q_PROPERTY(int imageColumns READ imageColumns NOTIFY statusChanged FINAL)
    // Per image: {source ("" when the filter refused it), tag, index}.
    Q_PROPERTY(QVariantList images READ images NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool hasResource READ hasResource NOTIFY statusChanged FINAL)
    Q_PROPERTY(ContentPreview resource READ resource NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString resourceCover READ resourceCover NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool hasCommentArea READ hasCommentArea NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool composerOpen READ composerOpen NOTIFY composerChanged FINAL)
    Q_PROPERTY(int bottomInset READ bottomInset NOTIFY composerChanged FINAL)
    Q_PROPERTY(QString storageKey READ storageKey NOTIFY changed FINAL)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    explicit FeedDetailState(QObject *parent = nullptr);

    QObject *controllerObject() const;
    void setController(QObject *controller);
    // 0 while the page was handed no id it can read: the post fails with the refusal of its request.
    qint64 feedId() const { return m_feedId; }
    void setFeedId(const QVariant &id);
    QVariant feedIdValue() const { return m_feedId > 0 ? QVariant(m_feedId) : QVariant(); }

    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    const FeedDetail &detail() const { return m_detail; }
    ContentPreview card() const;
    QString body() const;
    QString authorName() const;
    QString authorLetter() const;
    QString dateText() const;
    int imageColumns() const { return columnsFor(int(m_detail.feed().images().size())); }
    QVariantList images() const;
    bool hasResource() const { return m_detail.feed().resource().has_value(); }
    ContentPreview resource() const { return m_detail.feed().resource().value_or(ContentPreview()); }
    QString resourceCover() const;
    bool hasCommentArea() const { return m_detail.commentAreaId().has_value(); }
    bool composerOpen() const { return m_fullCommentInput || m_composerExpanded; }
    int bottomInset() const;
    QString storageKey() const { return QStringLiteral("feed-detail-%1").arg(m_feedId); }

    static int columnsFor(int images);

    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void expandComposer();
    Q_INVOKABLE void openProfile() const;
    Q_INVOKABLE void openImage(int index) const;
    Q_INVOKABLE void openResource() const;

Q_SIGNALS:
    void changed();
    void statusChanged();
    void composerChanged();

private:
    QCoro::Task<> load(quint64 generation);

    QPointer<AppController> m_controller;
    qint64 m_feedId = 0;
    Status m_status = Status::Loading;
    QString m_errorText;
    FeedDetail m_detail;
    bool m_started = false;
    bool m_fullCommentInput = false;
    bool m_composerExpanded = false;
    quint64 m_generation = 0;
};
