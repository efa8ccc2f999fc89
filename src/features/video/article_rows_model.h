#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RichContentModel;

// The rows of the article page's one list, so that only the rows near the view exist: the header card,
// the body's blocks one row each, the date line, the interaction row, the tags, then the comment area.
// Rows of other kinds (the comments) are appended after the fixed ones; block rows follow the body model,
// which stays the one owner of the blocks.
class ArticleRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The article page's state builds its rows.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    // The kinds of the fixed rows.
    static inline const QString infoKind = QStringLiteral("info");
    static inline const QString blockKind = QStringLiteral("block");
    static inline const QString emptyBodyKind = QStringLiteral("emptyBody");
    static inline const QString dateKind = QStringLiteral("date");
    static inline const QString actionsKind = QStringLiteral("actions");
    static inline const QString tagsKind = QStringLiteral("tags");
    static inline const QString noCommentsKind = QStringLiteral("noComments");

    enum Role {
        RowKindRole = Qt::UserRole + 200,
        PayloadRole, // what an appended row was given; nothing for the fixed rows
    };

    explicit ArticleRowsModel(RichContentModel *body, QObject *parent = nullptr);

    struct Layout
    {
        bool dateLine = false;
        bool tags = false;
        bool commentArea = false; // false: the "当前文章暂不支持评论" row
    };
    // The fixed rows for the body as it stands; appended rows go.
    void setLayout(const Layout &layout);

    // Rows of another kind after every row there is; the index of the first.
    Q_INVOKABLE int appendRows(const QString &kind, const QVariantList &payloads);
    // Takes away every appended row of the kind.
    Q_INVOKABLE void removeRows(const QString &kind);
    using QAbstractListModel::removeRows;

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
        int block = -1;
        QVariant payload;
    };

    QList<Row> fixedRows() const;
    void rebuild();
    void blocksChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles);

    QPointer<RichContentModel> m_body;
    Layout m_layout;
    QList<Row> m_rows;
    int m_fixedCount = 0;
};
