#pragma once

#include "core/widgets/image_saver.h"

#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The desktop's place for saved images: the bytes go to a working file that the export storage copies into
// <home>/Pictures/Kelvu Client. The desktop has no gallery of its own.
class PicturesImageSaver : public ImageSaver
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not default-constructible, or QML would build an instance of its own.
    explicit PicturesImageSaver(QObject *parent);

    static PicturesImageSaver *instance();
    static PicturesImageSaver *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<QString> saveImage(QByteArray bytes, QString name, QString mimeType) override;
};
