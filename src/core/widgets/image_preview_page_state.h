#pragma once

#include "core/network/http_client.h"
#include "core/widgets/image_saver.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The extension a saved image gets: from the address's path when it ends in a known image type ("jpeg" as
// "jpg"), else from the answer's content type, else "jpg". The query plays no part.
QString imageExtensionFor(const QString &address, const QString &contentType);
// The MIME type of such an extension.
QString imageMimeTypeFor(const QString &extension);

// The image preview page: one image or a gallery, the page shown, its title and the saving of the image
// shown. A save reads the image under time limits and a size cap and hands the bytes to the page's saver.
class ImagePreviewPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString uri READ uri WRITE setUri NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputChanged FINAL)
    Q_PROPERTY(QString heroTag READ heroTag WRITE setHeroTag NOTIFY inputChanged FINAL)
    Q_PROPERTY(QStringList uris READ uris WRITE setUris NOTIFY inputChanged FINAL)
    Q_PROPERTY(int initialIndex READ initialIndex WRITE setInitialIndex NOTIFY inputChanged FINAL)
    Q_PROPERTY(ImageSaver *saver READ saver WRITE setSaver NOTIFY saverChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool gallery READ gallery NOTIFY inputChanged FINAL)
    // The addresses of the pages, each passed through the address filter ("" when refused).
    Q_PROPERTY(QStringList pages READ pages NOTIFY inputChanged FINAL)
    // The initial index clamped to the pages; where the pager starts.
    Q_PROPERTY(int startIndex READ startIndex NOTIFY inputChanged FINAL)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged FINAL)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY currentChanged FINAL)
    // The single image's transition tag.
    Q_PROPERTY(QString transitionTag READ transitionTag NOTIFY inputChanged FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged FINAL)

public:
    struct Settings
    {
        std::chrono::milliseconds connectTimeout{15000};
        HttpLimits limits{std::chrono::milliseconds(15000), std::chrono::milliseconds(20000),
                          std::chrono::milliseconds(20000)};
        qint64 maxBytes = 50 * 1024 * 1024;
    };
    // What every page made afterwards uses; tests shorten the limits.
    static Settings &defaultSettings();

    // The zoom of a double click and the preview's decode limit over the page's size.
    static constexpr double zoomScale = 2.5;

    explicit ImagePreviewPageState(QObject *parent = nullptr);
    ~ImagePreviewPageState() override;

    const QString &uri() const { return m_uri; }
    void setUri(const QString &uri);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &heroTag() const { return m_heroTag; }
    void setHeroTag(const QString &tag);
    const QStringList &uris() const { return m_uris; }
    void setUris(const QStringList &uris);
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index);
    ImageSaver *saver() const { return m_saver; }
    void setSaver(ImageSaver *saver);

    int count() const;
    bool gallery() const { return count() > 1; }
    QStringList pages() const;
    int startIndex() const;
    int currentIndex() const { return m_currentIndex.value_or(startIndex()); }
    void setCurrentIndex(int index);
    QString pageTitle() const;
    QString currentAddress() const;
    QString transitionTag() const;
    bool saving() const { return m_saving; }

    // Saves the image shown; a press while a save runs does nothing.
    Q_INVOKABLE void save();
    QCoro::Task<> saveCurrent();

Q_SIGNALS:
    void inputChanged();
    void saverChanged();
    void currentChanged();
    void savingChanged();
    // A transient notice to show; only while the page exists.
    void notice(const QString &text);

private:
    QString m_uri;
    QString m_title;
    QString m_heroTag;
    QStringList m_uris;
    int m_initialIndex = 0;
    std::optional<int> m_currentIndex;
    QPointer<ImageSaver> m_saver;
    bool m_saving = false;
    bool m_leaving = false;
    std::unique_ptr<HttpClient> m_client;
};

// Opens the image preview page: every tappable image of the client goes through here.
class ImagePreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ImagePreview(QObject *parent);
    static ImagePreview *create(QQmlEngine *, QJSEngine *);

    // A gallery when uris holds more than one address; the page starts at initialIndex, clamped.
    Q_INVOKABLE static void open(const QString &uri, const QString &title, const QString &heroTag = {},
                                 const QStringList &uris = {}, int initialIndex = 0);
};
