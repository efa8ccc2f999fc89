#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The emoji picker sheet: the packs as tabs (and "颜文字" last when there are face texts), their stickers,
// the face texts, and what a pick hands the composer.
class EmojiPickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY changed FINAL)
    // "表情包加载失败：" and the failure's text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed FINAL)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed FINAL)
    Q_PROPERTY(int packCount READ packCount NOTIFY changed FINAL)
    Q_PROPERTY(QStringList faceTexts READ faceTexts NOTIFY changed FINAL)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    explicit EmojiPickerState(QObject *parent = nullptr);

    Status status() const;
    QString errorText() const;
    QStringList tabs() const;
    int packCount() const;
    QStringList faceTexts() const;

    // The sticker codes of a pack, in its order.
    Q_INVOKABLE QStringList stickerCodes(int pack) const;
    // What a pick hands on, in the shape of a comment run: {text, stickerKey, mentionId, mentionName}.
    Q_INVOKABLE static QVariantMap stickerRun(const QString &code);
    Q_INVOKABLE static QVariantMap faceTextRun(const QString &text);

    // Asks for the packs when no load has them; the sheet calls it as it opens.
    Q_INVOKABLE void start();

Q_SIGNALS:
    void changed();
};
