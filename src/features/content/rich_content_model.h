#pragma once

#include "features/content/rich_content_blocks.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The blocks of a rich body for QML: the raw body (Quill, HTML or Markdown) in, one row per block out. The
// conversion takes time growing with the body, so it runs on the thread pool; the rows change when its
// result comes back, and only the result for the latest body and colours ever applies.
class RichContentModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged FINAL)
    Q_PROPERTY(QString markdown READ markdown NOTIFY contentChanged FINAL)
    // The body normalises to nothing: the card shows "正文暂无可展示内容". Means nothing while converting.
    Q_PROPERTY(bool empty READ empty NOTIFY contentChanged FINAL)
    Q_PROPERTY(int count READ rowCount NOTIFY contentChanged FINAL)
    // The latest body or colours are being converted; the rows still show the previous ones.
    Q_PROPERTY(bool converting READ converting NOTIFY convertingChanged FINAL)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY colorsChanged FINAL)

public:
    // The roles of a block row; other models that show blocks use the same.
    enum Role {
        BlockKindRole = Qt::UserRole + 1,
        LevelRole,
        QuoteDepthRole,
        ListDepthRole,
        MarkerRole,
        HtmlRole,
        CodeRole,
        LanguageRole,
        ImageRole,
        AltRole,
        ColumnsRole,
        HeaderRowRole,
        CellsRole,
        BodyFirstRole, // the body's first block: the card's rounded top
        BodyLastRole,  // its last block: the rounded bottom
        BlockRoleEnd,
    };
    Q_ENUM(Role)

    explicit RichContentModel(QObject *parent = nullptr);

    const QString &content() const { return m_content; }
    void setContent(const QString &content);
    const QString &markdown() const { return m_markdown; }
    bool empty() const { return m_markdown.isEmpty(); }
    bool converting() const { return m_converting; }
    QColor linkColor() const { return m_colors.link; }
    void setLinkColor(const QColor &color);
    QColor codeBackground() const { return m_colors.codeBackground; }
    void setCodeBackground(const QColor &color);

    const QList<RichBlock> &blocks() const { return m_blocks; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // For a link of a block's styled text ("#n"): the address it opens, already filtered; "" for anything else.
    Q_INVOKABLE QString linkAddress(int row, const QString &href) const;
    // The text the copy page shows.
    Q_INVOKABLE QString plainText() const;

    // The value of a block role for a block that is the body's index-th of count.
    static QVariant blockValue(const RichBlock &block, int role, int index, int count);
    static QHash<int, QByteArray> blockRoleNames();
    static QString linkOf(const RichBlock &block, const QString &href);

    // For tests: while held, every conversion (the export's too) waits on its worker thread before it
    // starts, so that a test can look at the page meanwhile however fast the machine converts.
    // heldConversions() counts those waiting.
    static void holdConversions(bool held);
    static int heldConversions();

Q_SIGNALS:
    void contentChanged();
    void colorsChanged();
    void convertingChanged();
    // A conversion's result has been applied (also when it changed nothing).
    void converted();

private:
    void recolour();
    // Converts the body, or only its Markdown into blocks when that is given (new colours).
    QCoro::Task<> convert(QString content, std::optional<QString> markdown, RichTextColors colors);

    QString m_content;
    QString m_markdown;
    RichTextColors m_colors;
    QList<RichBlock> m_blocks;
    quint64 m_generation = 0;
    bool m_converting = false;
    bool m_convertingContent = false; // the conversion under way reads the body, not only its Markdown
};
