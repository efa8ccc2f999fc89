#pragma once

#include "app/controller/content_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The rows of a content grid over a list of cards: the rows of the fresh items, the junction marker after
// them, then the rows of the rest. One ListView shows them, creating only the rows near the view, each at a
// fixed height. A change of the cards keeps the rows (and the view's position) when the layout keeps its
// shape; a new fresh count or column count lays the rows out anew.
class ContentGridRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A content grid's state owns its rows.")

public:
    enum class Kind { Cards, Junction };
    Q_ENUM(Kind)

    enum Role {
        KindRole = Qt::UserRole + 1, // Kind
        PreviewsRole,                // the row's cards, a list of ContentPreview
        FirstIndexRole,              // the position of the row's first card in the list
        RowHeightRole,               // the row with the space below it
    };
    Q_ENUM(Role)

    struct Row
    {
        Kind kind = Kind::Cards;
        int first = 0;
        int count = 0;
        bool operator==(const Row &) const = default;
    };

    // The junction's pill with the gap below it.
    static constexpr qreal junctionRowHeight = 40 + 12;

    explicit ContentGridRows(QObject *parent = nullptr);

    // count cards in columns, the first fresh of them (clamped to count) above the junction; no junction when
    // none is fresh.
    static QList<Row> layout(int count, int fresh, int columns);

    ContentListModel *source() const { return m_source; }
    void setSource(ContentListModel *source);
    void setFreshCount(int fresh);
    void setColumns(int columns);
    void setTileHeight(qreal height);

    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void relayout();
    int cardCount() const;

    QPointer<ContentListModel> m_source;
    int m_fresh = 0;
    int m_columns = 2;
    qreal m_tileHeight = 0;
    QList<Row> m_rows;
};
