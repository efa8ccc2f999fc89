#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The stickers of a rich text edit. A text edit loads its images at once, so a sticker that must first be
// fetched would stay blank: this gives the document every sticker of its text as the placeholder before it
// lays out, and each real sticker as it arrives.
//     TextEdit { id: edit; text: block.html; StickerTextResources { document: edit.textDocument; text: edit.text } }
class StickerTextResources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)

public:
    explicit StickerTextResources(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    // A new document starts without stickers.
    void setDocument(QQuickTextDocument *document);
    QString text() const { return m_text; }
    void setText(const QString &text);

    // The codes of the stickers a styled text shows, in order, each once.
    static QStringList stickerCodes(const QString &styledText);

Q_SIGNALS:
    void documentChanged();
    void textChanged();

private:
    void supply();

    QPointer<QQuickTextDocument> m_document;
    QString m_text;
    QSet<QString> m_asked; // given to the document: the placeholder at once, the sticker when it came
};
