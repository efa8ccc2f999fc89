#pragma once

#include "core/network/content_preview.h"
#include "features/content/rich_content_model.h"
#include "features/home/records/content_detail.h"
#include "features/video/comments/comment_section_state.h"
#include "features/video/pages/article_rows_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppController;

// The article page: the detail asked for once (and again on "重试"), the body's blocks as rows of the page's
// list, the two reader preferences, and the composer that opens once and stays open. A reply that comes
// after the page went changes nothing.
class ArticleDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentPreview preview READ preview WRITE setPreview NOTIFY previewChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    // "文章加载失败：" and the error's text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)
    Q_PROPERTY(ContentDetail detail READ detail NOTIFY statusChanged FINAL)
    Q_PROPERTY(ArticleRowsModel *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(RichContentModel *body READ body CONSTANT FINAL)
    // The comment section's cards: rows of the list after the fixed ones.
    Q_PROPERTY(CommentCardListModel *commentCards READ commentCards WRITE setCommentCards NOTIFY commentCardsChanged FINAL)
    Q_PROPERTY(bool showProgressSlider READ showProgressSlider NOTIFY preferencesChanged FINAL)
    Q_PROPERTY(bool fullCommentInput READ fullCommentInput NOTIFY preferencesChanged FINAL)
    Q_PROPERTY(bool hasCommentArea READ hasCommentArea NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool composerOpen READ composerOpen NOTIFY composerChanged FINAL)
    Q_PROPERTY(int bottomInset READ bottomInset NOTIFY composerChanged FINAL)
    Q_PROPERTY(QString statsLine READ statsLine NOTIFY statusChanged FINAL)
    // "发布于 " and the time; "" without a time.
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY statusChanged FINAL)
    // The card has a cover box: the article names a cover.
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY statusChanged FINAL)
    // The cover through the address filter; "" when it is refused: the box shows the placeholder and does
    // not open the preview.
    Q_PROPERTY(QString cover READ cover NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString coverTag READ coverTag NOTIFY statusChanged FINAL)
    // The author's avatar through the address filter, for the author bar's stand-in.
    Q_PROPERTY(QString authorAvatar READ authorAvatar NOTIFY statusChanged FINAL)
    // The list keeps its scroll offset under this key.
    Q_PROPERTY(QString storageKey READ storageKey NOTIFY previewChanged FINAL)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    // The list's bottom inset: no comment area, the composer open, the composer's round button.
    static constexpr int insetWithoutComments = 32;
    static constexpr int insetComposerOpen = 160;
    static constexpr int insetComposerButton = 96;

    explicit ArticleDetailState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const ContentPreview &preview() const { return m_preview; }
    void setPreview(const ContentPreview &preview);

    Status status() const { return m_status; }
    QString errorText() const;
    const ContentDetail &detail() const { return m_detail; }
    ArticleRowsModel *rows() const { return m_rows; }
    RichContentModel *body() const { return m_body; }
    CommentCardListModel *commentCards() const { return m_commentCards; }
    void setCommentCards(CommentCardListModel *cards);
    bool showProgressSlider() const { return m_showProgressSlider; }
    bool fullCommentInput() const { return m_fullCommentInput; }
    bool hasCommentArea() const { return m_detail.commentAreaId().has_value(); }
    bool composerOpen() const { return m_fullCommentInput || m_composerExpanded; }
    int bottomInset() const;
    QString statsLine() const;
    QString dateLine() const;
    QString cover() const;
    bool hasCover() const { return !m_detail.preview().cover().trimmed().isEmpty(); }
    QString coverTag() const;
    QString authorAvatar() const;
    QString storageKey() const;

    // The page's start: the detail and the preferences, once.
    Q_INVOKABLE void start();
    // The error view's "重试": the detail asked again, the indicator meanwhile.
    Q_INVOKABLE void retry();
    QCoro::Task<> load();

    // The collapsed composer's button: open for the rest of the page's life.
    Q_INVOKABLE void expandCommentComposer();

    Q_INVOKABLE void openTag(const QString &tag);
    // The cover, when it has an address, in the image preview.
    Q_INVOKABLE void openCover();
    // A tapped link of the body: the site's content inside the client, any other web address outside.
    Q_INVOKABLE void openLink(const QString &address);

    // The list's scroll offset, kept while the page lives.
    Q_INVOKABLE void keepOffset(double offset) { m_keptOffset = offset; }
    Q_INVOKABLE double keptOffset() const { return m_keptOffset; }

Q_SIGNALS:
    void controllerChanged();
    void previewChanged();
    void commentCardsChanged();
    void statusChanged();
    void preferencesChanged();
    void composerChanged();
    // After the composer opened: the page focuses its input once it has been laid out.
    void composerExpanded();

private:
    void loadReaderPreferences();
    void showLoaded();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    ContentPreview m_preview;
    Status m_status = Status::Loading;
    QString m_error;
    ContentDetail m_detail;
    RichContentModel *m_body;
    ArticleRowsModel *m_rows;
    QPointer<CommentCardListModel> m_commentCards;
    bool m_showProgressSlider = false;
    bool m_fullCommentInput = false;
    bool m_composerExpanded = false;
    bool m_started = false;
    quint64 m_generation = 0;
    bool m_awaitingBody = false; // the detail is in, its body still converting
    double m_keptOffset = 0;
};
