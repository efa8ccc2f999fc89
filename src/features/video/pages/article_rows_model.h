#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class CommentCardListModel;
class RichContentModel;

// The rows of the article page's one list, so that only the rows near the view exist: the header card,
// the body's blocks one row each, the date line, the interaction row, the tags, then the comment area (its
// header, one row per card, its end). Block rows follow the body model and comment rows the section's cards;
// each side changes only its own rows, so a list showing the other keeps its place.
class ArticleRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The article page's state builds its rows.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    static inline const QString infoKind = QStringLiteral("info");
    static inline const QString blockKind = QStringLiteral("block");
    static inline const QString emptyBodyKind = QStringLiteral("emptyBody");
    static inline const QString dateKind = QStringLiteral("date");
    static inline const QString actionsKind = QStringLiteral("actions");
    static inline const QString tagsKind = QStringLiteral("tags");
    static inline const QString noCommentsKind = QStringLiteral("noComments");
    static inline const QString commentHeaderKind = QStringLiteral("commentHeader");
    static inline const QString commentKind = QStringLiteral("comment");
    static inline const QString commentEndKind = QStringLiteral("commentEnd");

    enum Role {
        RowKindRole = Qt::UserRole + 200,
        CardRole, // a comment row's CommentCardState; nothing for the other rows
    };

    explicit ArticleRowsModel(RichContentModel *body, QObject *parent = nullptr);

    struct Layout
    {
        bool dateLine = false;
        bool tags = false;
        bool commentArea = false; // false: the "当前文章暂不支持评论" row
    };
    void setLayout(const Layout &layout);

    // The section's cards, one comment row each while the article has a comment area.
    void setComments(CommentCardListModel *cards);

    Q_INVOKABLE QString kindAt(int row) const;
    Q_INVOKABLE int firstRowOf(const QString &kind) const;
    // The body block a row shows; -1 for every other row.
    Q_INVOKABLE int blockAt(int row) const;
    // For a link of a block row ("#n"): the address it opens; "" for anything else.
    Q_INVOKABLE QString linkAddress(int row, const QString &href) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        QString kind;
        int index = -1; // the block of a block row, the card of a comment row
    };

    QList<Row> fixedRows() const;
    QList<Row> commentRows() const;
    void refill();
    void replaceRange(int first, int count, const QList<Row> &rows);
    void refillFixed();
    void refillComments();
    void blocksChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles);

    QPointer<RichContentModel> m_body;
    QPointer<CommentCardListModel> m_cards;
    Layout m_layout;
    QList<Row> m_rows;
    int m_fixedCount = 0;
};
