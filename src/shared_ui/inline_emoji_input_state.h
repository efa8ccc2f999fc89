#pragma once

#include "features/home/records/user_profile.h"
#include "features/home/rich_text/comment_span.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRegularExpressionMatch>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppController;

// The text field of comments, replies and messages. Mentions and stickers stand in the text as bracketed
// tokens; a typed "@name " turns into a member's token a moment after the last edit; images are uploaded at
// once and kept as addresses. The view reports each edit; the state writes its own rewrites back.
class InlineEmojiInputState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setController NOTIFY controllerChanged FINAL)
    // Which of the controller's operations the owner offers: member search and image upload.
    Q_PROPERTY(bool searchesUsers READ searchesUsers WRITE setSearchesUsers NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool uploadsImages READ uploadsImages WRITE setUploadsImages NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged FINAL)
    Q_PROPERTY(QStringList images READ images NOTIFY contentChanged FINAL)
    // Per image: {source (the filtered thumbnail address, "" when refused), index}.
    Q_PROPERTY(QVariantList thumbnails READ thumbnails NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool uploading READ uploading NOTIFY contentChanged FINAL)

public:
    using SearchUsers = std::function<QCoro::Task<QList<UserProfile>>(QString)>;
    using UploadImage = std::function<QCoro::Task<QString>(QByteArray, QString)>;

    struct Timings
    {
        int mentionDelayMs = 250;
    };

    explicit InlineEmojiInputState(QObject *parent = nullptr);
    ~InlineEmojiInputState() override;

    QObject *controllerObject() const;
    void setController(QObject *controller);
    bool searchesUsers() const { return m_searchesUsers; }
    void setSearchesUsers(bool on);
    bool uploadsImages() const { return m_uploadsImages; }
    void setUploadsImages(bool on);
    // For tests and owners without a controller.
    void setSearchUsers(SearchUsers search) { m_search = std::move(search); }
    void setUploadImage(UploadImage upload) { m_upload = std::move(upload); }
    void setTimings(Timings timings) { m_timings = timings; }

    const QString &text() const { return m_text; }
    CommentSpans spans() const;
    Q_INVOKABLE QVariantList spansValue() const;
    QStringList images() const { return m_images; }
    QVariantList thumbnails() const;
    bool isEmpty() const;
    bool uploading() const { return m_uploading; }

    // Reports from the view: every change of the text, and of the selection once the field had focus.
    Q_INVOKABLE void edited(const QString &text);
    Q_INVOKABLE void selected(int start, int end);
    // The text to start with, before any edit.
    Q_INVOKABLE void setInitialText(const QString &text);

    Q_INVOKABLE void clear();
    Q_INVOKABLE void requestFocus() { Q_EMIT focusRequested(); }
    Q_INVOKABLE void pickEmoji();
    Q_INVOKABLE void pickImage();
    Q_INVOKABLE void addMention(const QString &name, const QString &id);
    Q_INVOKABLE void removeImage(int index);

    // As uploads would have attached them, for tests without a picker.
    void attachForTest(const QStringList &addresses)
    {
        m_images.append(addresses);
        Q_EMIT contentChanged();
    }

    // For thumbnails: a service-relative address made whole on the image host.
    static QString thumbnailAddress(const QString &address);

public Q_SLOTS:
    // A picked sticker or face text, appended at the end.
    void appendPicked(const QVariant &span);

Q_SIGNALS:
    void controllerChanged();
    void textChanged();
    void contentChanged();
    // The state rewrote the text: the view shows it with the caret there.
    void rewritten(const QString &text, int caret);
    void focusRequested();

private:
    void scheduleMention();
    QCoro::Task<> runSilentMention();
    QCoro::Task<> upload();
    void rewrite(const QString &text, int caret);
    void installOperations();

    QPointer<AppController> m_controller;
    bool m_searchesUsers = false;
    bool m_uploadsImages = false;
    SearchUsers m_search;
    UploadImage m_upload;
    Timings m_timings;

    QString m_text;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    QStringList m_images;
    bool m_uploading = false;
    QTimer m_mentionTimer;
    quint64 m_mentionGeneration = 0;
    bool m_suppressMention = false;
};
