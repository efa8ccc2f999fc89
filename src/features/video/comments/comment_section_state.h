#pragma once

#include "features/home/records/community_comment.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <QtQml/qqmlregistration.h>

class AppController;
class CommentCardState;

// The cards of the section, one row each; the section rebuilds them all on every reload.
class CommentCardListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The comment section holds its cards.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role {
        CardRole = Qt::UserRole + 1, // the CommentCardState
        CommentIdRole,
    };

    using Factory = std::function<CommentCardState *(const CommunityComment &)>;

    using QAbstractListModel::QAbstractListModel;
    ~CommentCardListModel() override;

    // Cards are made when first asked for, as a long first page is mostly never scrolled to.
    void setComments(QList<CommunityComment> comments, Factory factory);
    Q_INVOKABLE QObject *cardAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    CommentCardState *card(int row) const;

    QList<CommunityComment> m_comments;
    mutable QList<CommentCardState *> m_cards;
    Factory m_factory;
};

// The "评论区" block: the first page of an area's top-level comments, the whole list shown. Each reload
// replaces the request; an answer of an earlier one is never shown.
class CommentSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QVariant commentAreaId READ commentAreaIdValue WRITE setCommentAreaId NOTIFY controllerChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)
    Q_PROPERTY(CommentCardListModel *cards READ cards CONSTANT FINAL)

public:
    enum class Status { Idle, Loading, Failed, Empty, Loaded };
    Q_ENUM(Status)

    explicit CommentSectionState(QObject *parent = nullptr);
    ~CommentSectionState() override;

    QObject *controllerObject() const;
    void setController(QObject *controller);
    QVariant commentAreaIdValue() const;
    void setCommentAreaId(const QVariant &id);

    Status status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    CommentCardListModel *cards() const { return m_cards; }

    // The first request, once the controller and the area are set; later calls do nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void controllerChanged();
    void statusChanged();
    // A reload is about to take the cards, which still show: a page may note its reading place.
    void reloading();
    // The cards were rebuilt (or emptied); the pages that list them as rows of their own follow.
    void cardsReplaced();

private:
    QCoro::Task<> load(quint64 generation, qint64 areaId);
    void setStatus(Status status, const QString &errorText = {});
    void replaceCards(const QList<CommunityComment> &comments);

    QPointer<AppController> m_controller;
    std::optional<qint64> m_areaId;
    Status m_status = Status::Idle;
    QString m_errorText;
    CommentCardListModel *m_cards = nullptr;
    quint64 m_generation = 0;
    bool m_started = false;
};
