#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Stickers inside styled text: "image://sticker/<code>" is drawn from the code through the emoji packs,
// never from an address in the text. A code the packs do not know, a failed pack load and an image that
// does not arrive all give the sticker placeholder (a soft box with a smiling face).
class StickerImageProvider : public QQuickAsyncImageProvider
{
public:
    static QString providerId() { return QStringLiteral("sticker"); }
    // The image source of a sticker code in styled text.
    static QUrl sourceFor(const QString &code);
    // Adds the provider to the engine once; later calls do nothing.
    static void install(QQmlEngine *engine);

    // The largest edge a sticker is decoded at, whatever the text asks.
    static constexpr int maxEdge = 160;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The placeholder at a size: the soft-fill box with radius 6 and the muted face icon of 18.
    static QImage placeholder(const QSize &size);
};
