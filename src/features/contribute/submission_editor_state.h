#pragma once

#include "core/network/vod_uploader.h"
#include "core/platform/file_selector.h"
#include "features/contribute/submission_text.h"
#include "features/home/records/category_node.h"
#include "features/home/records/submission_video_part.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The submission editor's form for both kinds: title, category, body (a video's summary or an article's
// Markdown), tags, cover, copyright and, for articles, the draft flag; for videos the parts with their upload.
// It checks the form, sends one of the four save calls and pops its page with true once saved.
class SubmissionEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY controllerChanged FINAL)
    // The submission as the page is handed it (text, see idFromValue); none ("" or null) for a new one.
    Q_PROPERTY(QVariant submissionId READ submissionIdValue WRITE setSubmissionId NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY controllerChanged FINAL)

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged FINAL)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY formChanged FINAL)
    Q_PROPERTY(QString tagInput READ tagInput WRITE setTagInput NOTIFY formChanged FINAL)
    Q_PROPERTY(QString cover READ cover WRITE setCover NOTIFY formChanged FINAL)
    Q_PROPERTY(QStringList tags READ tags NOTIFY formChanged FINAL)
    Q_PROPERTY(bool tagsFull READ tagsFull NOTIFY formChanged FINAL)
    Q_PROPERTY(bool draft READ draft WRITE setDraft NOTIFY formChanged FINAL)
    // Index into "原创", "转载", "其他".
    Q_PROPERTY(int copyrightIndex READ copyrightIndex NOTIFY formChanged FINAL)
    // What the cover preview shows: the cover once its text has stood still, only when it is usable; "" else.
    Q_PROPERTY(QString coverPreviewUrl READ coverPreviewUrl NOTIFY coverPreviewChanged FINAL)

    Q_PROPERTY(bool categoriesReady READ categoriesReady NOTIFY categoriesChanged FINAL)
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoriesChanged FINAL)
    // The offered entry holding the form's category; -1 (the hint) when none does.
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoriesChanged FINAL)

    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged FINAL)
    // An existing submission saves only once its detail is in the form.
    Q_PROPERTY(bool canSave READ canSave NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString detailError READ detailError NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool coverUploading READ coverUploading NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool imageUploading READ imageUploading NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY busyChanged FINAL)

    // {title (shown), typeText}, in part order.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged FINAL)
    Q_PROPERTY(QString partsHeader READ partsHeader NOTIFY partsChanged FINAL)
    Q_PROPERTY(bool uploading READ uploading NOTIFY partsChanged FINAL)
    // Reported a few times a second at most, however often the transfer moves.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QString uploadLine READ uploadLine NOTIFY progressChanged FINAL)

public:
    static constexpr int coverMaxWidth = 1280;
    static constexpr int coverMaxHeight = 720;
    static constexpr int coverQuality = 85;
    static inline const QList<int> copyrightValues{2, 1, 0};

    explicit SubmissionEditorState(QObject *parent = nullptr);

    // The file picker's one filter for video parts.
    static QList<FileSelector::TypeFilter> videoFilters();

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    int type() const { return m_type; }
    void setType(int type);
    // 0 when the id handed cannot be read: the form then edits no submission, and its load is refused before it
    // is sent, so it never saves.
    qint64 submissionId() const { return m_submissionId; }
    void setSubmissionId(const QVariant &id);
    QVariant submissionIdValue() const;
    // No id was handed: an id that cannot be read still edits, never creates.
    bool isNew() const { return !m_editing; }
    QString pageTitle() const;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &body() const { return m_body; }
    void setBody(const QString &body);
    const QString &tagInput() const { return m_tagInput; }
    void setTagInput(const QString &text);
    const QString &cover() const { return m_cover; }
    void setCover(const QString &cover);
    const QStringList &tags() const { return m_tags; }
    bool tagsFull() const;
    bool draft() const { return m_draft; }
    void setDraft(bool draft);
    int copyright() const { return m_copyright; }
    int copyrightIndex() const;
    QString coverPreviewUrl() const { return m_coverPreview; }
    // A cover can be saved when it is empty, an address the address filter accepts, or a path the service
    // gave this form (an upload's answer, the stored detail's cover).
    bool coverUsable(const QString &cover) const;
    std::optional<qint64> categoryId() const { return m_categoryId; }

    bool categoriesReady() const { return m_categoriesReady; }
    QList<CategoryNode> offeredCategories() const;
    QStringList categoryNames() const;
    int categoryIndex() const;

    bool saving() const { return m_saving; }
    bool canSave() const { return !m_saving && (isNew() || m_detailLoaded); }
    bool detailLoading() const { return m_detailLoading; }
    QString detailError() const;
    bool coverUploading() const { return m_coverUploading; }
    bool imageUploading() const { return m_imageUploading; }
    bool preview() const { return m_preview; }
    void setPreview(bool preview);

    const QList<SubmissionVideoPart> &videoParts() const { return m_parts; }
    QVariantList parts() const;
    QString partsHeader() const;
    bool uploading() const { return m_uploading; }
    double uploadProgress() const { return m_uploadProgress; }
    QString uploadLine() const;

    // Tests send uploads to loopback and shorten the inactivity limit.
    void setUploadSettings(VodUploadSettings settings) { m_uploadSettings = std::move(settings); }
    void setProgressInterval(std::chrono::milliseconds interval) { m_progressTimer.setInterval(interval); }
    void setCoverSettleInterval(std::chrono::milliseconds interval) { m_coverSettle.setInterval(interval); }

    QCoro::Task<> loadCategories();
    QCoro::Task<> loadDetail();
    QCoro::Task<> save();
    QCoro::Task<> pickCover();
    QCoro::Task<> insertArticleImage();
    QCoro::Task<> pickVideo(std::optional<int> replaceIndex);
    QCoro::Task<> renameVideoPart(int index);
    QCoro::Task<> removeVideoPart(int index);

    Q_INVOKABLE void start();
    Q_INVOKABLE void retryDetail();
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void chooseCopyright(int index);
    Q_INVOKABLE void commitTagInput();
    Q_INVOKABLE void removeTag(int index);
    // Where the body's caret or selection is; the view reports it while the field has the focus.
    Q_INVOKABLE void setBodySelection(int start, int end);
    Q_INVOKABLE void wrapSelection(const QString &prefix, const QString &suffix, const QString &placeholder);
    Q_INVOKABLE void prefixLines(const QString &prefix);
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void startPickCover();
    Q_INVOKABLE void startInsertArticleImage();
    // replaceIndex -1: a new part.
    Q_INVOKABLE void startPickVideo(int replaceIndex);
    Q_INVOKABLE void startRenameVideoPart(int index);
    Q_INVOKABLE void startRemoveVideoPart(int index);

Q_SIGNALS:
    void controllerChanged();
    void formChanged();
    void categoriesChanged();
    void busyChanged();
    void partsChanged();
    void progressChanged();
    void coverPreviewChanged();
    // The body's text was replaced by an edit: the view selects this range and focuses the field.
    void bodySelectionRequested(int start, int end);

private:
    QCoro::Task<> uploadVideo();
    void applyEdit(const SubmissionText::Edit &edit);
    void setBusy(bool &flag, bool value);
    // The cover came from the service: usable as it is, and shown at once.
    void takeServiceCover(const QString &cover);
    void updateCoverPreview();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_controllerWatch;
    int m_type = 0;
    bool m_editing = false;
    qint64 m_submissionId = 0;

    QString m_title;
    QString m_body;
    QString m_tagInput;
    QString m_cover;
    QSet<QString> m_serviceCovers;
    QString m_coverPreview;
    // Typing restarts it; the preview asks for an image only once it runs out.
    QTimer m_coverSettle;
    QStringList m_tags;
    QList<SubmissionVideoPart> m_parts;
    std::optional<qint64> m_categoryId;
    // The start value until the form or a stored detail sets one.
    int m_copyright = 2;
    bool m_draft = false;
    // Never set while the field had no caret: an edit then acts at the end.
    std::optional<std::pair<int, int>> m_bodySelection;

    bool m_saving = false;
    bool m_categoriesReady = false;
    bool m_detailLoading = false;
    bool m_detailLoaded = false;
    std::optional<QString> m_detailError;
    bool m_preview = false;
    bool m_coverUploading = false;
    bool m_imageUploading = false;

    QString m_pickedPath;
    QString m_pickedName;
    double m_uploadProgress = 0;
    double m_reportedProgress = 0;
    bool m_uploading = false;
    std::optional<int> m_replaceIndex;
    QTimer m_progressTimer;
    VodUploadSettings m_uploadSettings;
    bool m_started = false;
};
