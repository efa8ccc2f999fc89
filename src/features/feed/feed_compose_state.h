#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The feed composer's state: what the member typed, the images uploaded so far (as the service stored them),
// and the two busy flags. Images upload one by one as they are picked; publishing sends text, images and tags.
class FeedComposeState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QString tagsText READ tagsText WRITE setTagsText NOTIFY tagsTextChanged FINAL)
    // The stored paths, in upload order, and the addresses their thumbnails show (refused ones empty).
    Q_PROPERTY(QStringList images READ images NOTIFY changed FINAL)
    Q_PROPERTY(QStringList thumbnails READ thumbnails NOTIFY changed FINAL)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed FINAL)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed FINAL)
    Q_PROPERTY(bool canAddImage READ canAddImage NOTIFY changed FINAL)
    Q_PROPERTY(QString addImageText READ addImageText NOTIFY changed FINAL)
    // "发布" waits for a running upload, so no feed goes out without the image being added.
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY changed FINAL)

public:
    static constexpr int maxImages = 9;
    static constexpr int maxTags = 10;
    static constexpr int pickSide = 1920;
    static constexpr int pickQuality = 88;

    explicit FeedComposeState(QObject *parent = nullptr);

    // The tags of the tag field: split at either width of comma, trimmed, empty pieces dropped, the first ten.
    static QStringList tagsOf(const QString &tagsText);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString tagsText() const { return m_tagsText; }
    void setTagsText(const QString &text);
    const QStringList &images() const { return m_images; }
    QStringList thumbnails() const;
    bool uploading() const { return m_uploading; }
    bool publishing() const { return m_publishing; }
    bool canAddImage() const { return !m_uploading && m_images.size() < maxImages; }
    QString addImageText() const;
    bool canPublish() const { return !m_uploading && !m_publishing; }

    QCoro::Task<> pickImage();
    QCoro::Task<> publish();
    Q_INVOKABLE void startPickImage();
    Q_INVOKABLE void startPublish();
    Q_INVOKABLE void removeImage(int index);

Q_SIGNALS:
    void controllerChanged();
    void textChanged();
    void tagsTextChanged();
    void changed();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QString m_text;
    QString m_tagsText;
    QStringList m_images;
    bool m_picking = false;
    bool m_uploading = false;
    bool m_publishing = false;
};
