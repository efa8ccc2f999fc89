#pragma once

#include "core/network/update_checker.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;

// The settings home: the danmaku values and the accelerator read from the preferences, the update check and
// the dialog it put up, and the actions that change a setting in place. Switches and the layout choice are
// the controller's own and are bound to it directly.
class SettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(bool danmakuEnabled READ danmakuEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double danmakuOpacity READ danmakuOpacity NOTIFY changed FINAL)
    Q_PROPERTY(double danmakuSize READ danmakuSize NOTIFY changed FINAL)
    Q_PROPERTY(QString danmakuSummary READ danmakuSummary NOTIFY changed FINAL)
    Q_PROPERTY(QString acceleratorBase READ acceleratorBase NOTIFY changed FINAL)
    Q_PROPERTY(bool checking READ checking NOTIFY changed FINAL)
    Q_PROPERTY(QString checkUpdateSubtitle READ checkUpdateSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(QString aboutSubtitle READ aboutSubtitle CONSTANT FINAL)
    Q_PROPERTY(QString loginText READ loginText NOTIFY changed FINAL)
    // The update dialog shown: {kind ("available", "upToDate", "error"), title, date, text, canDownload};
    // empty while none is.
    Q_PROPERTY(QVariantMap updateDialog READ updateDialog NOTIFY updateDialogChanged FINAL)

public:
    using ManifestFetch = std::function<QCoro::Task<UpdateManifest>(QString base)>;

    explicit SettingsPageState(QObject *parent = nullptr);

    // What every new page fetches the manifest with; the update checker's own unless a test sets another.
    static void setDefaultManifestFetch(ManifestFetch fetch);
    void setManifestFetch(ManifestFetch fetch) { m_fetch = std::move(fetch); }

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    bool loaded() const { return m_loaded; }
    bool danmakuEnabled() const { return m_danmakuEnabled; }
    double danmakuOpacity() const { return m_danmakuOpacity; }
    double danmakuSize() const { return m_danmakuSize; }
    QString danmakuSummary() const;
    QString acceleratorBase() const { return m_acceleratorBase; }
    bool checking() const { return m_checking; }
    QString checkUpdateSubtitle() const;
    QString aboutSubtitle() const;
    QString loginText() const;
    QVariantMap updateDialog() const;
    const std::optional<UpdateRelease> &dialogRelease() const { return m_dialogRelease; }

    QCoro::Task<> load();
    QCoro::Task<> configureAccelerator(QString text);
    QCoro::Task<> confirmClearCache();
    QCoro::Task<> checkUpdate();
    // Where the dialog's buttons lead; none when the release offers no download.
    QString releasePageAddress() const;
    std::optional<QString> downloadAddress() const;

    Q_INVOKABLE void start();
    // The accelerator dialog's "保存" with the field's text.
    Q_INVOKABLE void startConfigureAccelerator(const QString &text);
    Q_INVOKABLE void startClearCache();
    Q_INVOKABLE void openFeedback();
    Q_INVOKABLE void startCheckUpdate();
    Q_INVOKABLE void openReleasePage();
    Q_INVOKABLE void openDownload();
    Q_INVOKABLE void closeUpdateDialog();
    Q_INVOKABLE void retryUpdate();
    // The danmaku page's report after each change.
    Q_INVOKABLE void setDanmaku(bool enabled, double opacity, double size);

Q_SIGNALS:
    void controllerChanged();
    void changed();
    void updateDialogChanged();

private:
    enum class DialogKind { none, available, upToDate, error };
    void showDialog(DialogKind kind, std::optional<UpdateRelease> release, QString message = {});
    void launch(const QString &address);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    ManifestFetch m_fetch;
    bool m_started = false;
    bool m_loaded = false;
    bool m_danmakuEnabled = true;
    double m_danmakuOpacity = 1.0;
    double m_danmakuSize = 20;
    QString m_acceleratorBase;
    bool m_checking = false;
    DialogKind m_dialogKind = DialogKind::none;
    std::optional<UpdateRelease> m_dialogRelease;
    QString m_dialogMessage;
};
