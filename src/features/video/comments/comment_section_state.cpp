/*
 * Loads the first page of an area's comments and serves it to QML as a list of cards. reload()
 * empties the model, sets Loading and starts load(), which fills the model and sets the final
 * status. The model keeps records and card pointers in two lists of equal length and makes a card
 * through the factory when its row is first asked for. The cards are children of the section, and
 * the model schedules their deletion when the list is replaced.
 */
#include "features/video/comments/comment_section_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/controller/qml_values.h"
#include "core/common/detached_task.h"
#include "features/video/comments/comment_card_state.h"

CommentCardListModel::~CommentCardListModel() = default;

void CommentCardListModel::setComments(QList<CommunityComment> comments, Factory factory)
{
    beginResetModel();
    // The new list holds one null pointer per comment, so rowCount() is right at once though no
    // card exists yet. It must change together with m_comments inside the reset, as card() uses
    // the same row for both.
    const QList<CommentCardState *> old = std::exchange(m_cards, QList<CommentCardState *>(comments.size()));
    m_comments = std::move(comments);
    m_factory = std::move(factory);
    endResetModel();
    // The old cards' views go with the reset; the cards after this turn, as a handler may still run.
    for (CommentCardState *card : old) {
        if (card)
            card->deleteLater();
    }
    Q_EMIT countChanged();
}

CommentCardState *CommentCardListModel::card(int row) const
{
    if (row < 0 || row >= m_cards.size())
        return nullptr;
    // Fills the slot on first use and returns the same card afterwards, until the next
    // setComments(). This is why m_cards is mutable: data() is const yet may create a card.
    if (!m_cards.at(row) && m_factory)
        m_cards[row] = m_factory(m_comments.at(row));
    return m_cards.at(row);
}

QObject *CommentCardListModel::cardAt(int row) const
{
    return card(row);
}

int CommentCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CommentCardListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case CardRole:
        return QVariant::fromValue<QObject *>(card(index.row()));
    case CommentIdRole:
        // Reads the record, so asking for the id does not create a card.
        return m_comments.at(index.row()).id();
    default:
        return {};
    }
}

QHash<int, QByteArray> CommentCardListModel::roleNames() const
{
    return {{CardRole, "card"}, {CommentIdRole, "commentId"}};
}

CommentSectionState::CommentSectionState(QObject *parent)
    : QObject(parent), m_cards(new CommentCardListModel(this))
{
}

CommentSectionState::~CommentSectionState() = default;

QObject *CommentSectionState::controllerObject() const
{
    return m_controller;
}

void CommentSectionState::setController(QObject *controller)
{
    auto *typed = qobject_cast<AppController *>(controller);
    if (typed == m_controller)
        return;
    m_controller = typed;
    Q_EMIT controllerChanged();
}

QVariant CommentSectionState::commentAreaIdValue() const
{
    return m_areaId ? QVariant(*m_areaId) : QVariant();
}

void CommentSectionState::setCommentAreaId(const QVariant &id)
{
    // A changed area takes effect at the next reload.
    const std::optional<qint64> area = QmlValues::optionalId(id);
    if (area == m_areaId)
        return;
    m_areaId = area;
    Q_EMIT controllerChanged();
}

void CommentSectionState::start()
{
    // Does not mark the section as started while the controller or area is missing, so start() can
    // be called again once both are set.
    if (m_started || !m_controller || !m_areaId)
        return;
    m_started = true;
    reload();
}

void CommentSectionState::reload()
{
    if (!m_controller || !m_areaId)
        return;
    // A direct reload counts as the first request too, so a later start() does not load a second
    // time.
    m_started = true;
    Q_EMIT reloading();
    replaceCards({});
    setStatus(Status::Loading);
    // Each request carries its own number. If reloads 1 and 2 overlap, m_generation is 2, and the
    // answer to 1 is dropped in load() whenever it comes, whether it succeeded or failed.
    startDetached(load(++m_generation, *m_areaId));
}

QCoro::Task<> CommentSectionState::load(quint64 generation, qint64 areaId)
{
    QPointer<CommentSectionState> self(this);
    QList<CommunityComment> comments;
    QString failure;
    try {
        comments = co_await m_controller->comments(areaId, 1);
    } catch (...) {
        failure = PendingResult::messageOf(std::current_exception());
    }
    // The self test must come first, as m_generation is a member.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isNull()) {
        setStatus(Status::Failed, QStringLiteral("评论加载失败：") + failure);
        co_return;
    }
    replaceCards(comments);
    setStatus(comments.isEmpty() ? Status::Empty : Status::Loaded);
}

void CommentSectionState::replaceCards(const QList<CommunityComment> &comments)
{
    m_cards->setComments(comments, [this](const CommunityComment &comment) {
        // Runs when a row is first shown, not during the reload, so the card gets the controller
        // set at that moment.
        auto *card = new CommentCardState(m_controller, comment, this);
        // Queued, so the card's own coroutine gets past its deleted signal and shows its notice
        // before the reload replaces the cards.
        connect(card, &CommentLikeState::deleted, this, &CommentSectionState::reload, Qt::QueuedConnection);
        return card;
    });
    Q_EMIT cardsReplaced();
}

void CommentSectionState::setStatus(Status status, const QString &errorText)
{
    m_status = status;
    // Stored on every change, so a status given without a text clears the message of an earlier
    // failure.
    m_errorText = errorText;
    Q_EMIT statusChanged();
}
