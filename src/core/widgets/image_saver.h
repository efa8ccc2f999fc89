#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where a previewed image is kept when the user saves it: a platform's gallery, or the desktop's pictures
// folder. Failures are thrown as KelvuError with a text the user can read.
class ImageSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A saver is a platform's; the page is handed one.")

public:
    using QObject::QObject;
    ~ImageSaver() override = default;

    // Stores the bytes under the name; gives the stored file's path, or "" when the platform keeps the image
    // in its own gallery.
    virtual QCoro::Task<QString> saveImage(QByteArray bytes, QString name, QString mimeType) = 0;
};
