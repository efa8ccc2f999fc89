#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// An image that ships with the client, read by the decoder its file name names. Qt Quick's Image asks every
// image plugin whether it can read a file, which loads all of them and their libraries before the first frame;
// a bundled file needs no such guess. Drawn scaled to fit the item, keeping its aspect and centred.
class AssetImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY sourceChanged)

public:
    explicit AssetImage(QQuickItem *parent = nullptr);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool isReady() const { return !m_image.isNull(); }

    // The file's image, or a null image with the reason logged when it is missing or not of its named format.
    static QImage read(const QString &path);
    // Where an image of the given size is drawn inside an area: as large as fits, aspect kept, centred.
    static QRectF fitted(const QSizeF &image, const QSizeF &area);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();

private:
    QUrl m_source;
    QImage m_image;
};
