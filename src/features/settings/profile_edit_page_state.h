#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppController;

// "编辑资料": the fields as typed, the values last known to be stored, and the two independent actions:
// the save, which sends only what changed, in order, and the avatar, which is uploaded and applied at once.
class ProfileEditPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed FINAL)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed FINAL)
    Q_PROPERTY(int gender READ gender WRITE setGender NOTIFY changed FINAL)
    Q_PROPERTY(QStringList genderLabels READ genderLabels CONSTANT FINAL)
    Q_PROPERTY(bool genderLoaded READ genderLoaded NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed FINAL)
    // The session's avatar through the address filter ("" when none), and the letter shown behind it.
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed FINAL)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed FINAL)

public:
    static constexpr int nicknameMaxLength = 16;

    explicit ProfileEditPageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    QString nickname() const { return m_nickname; }
    void setNickname(const QString &text);
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    int gender() const { return m_gender; }
    void setGender(int code);
    QStringList genderLabels() const;
    bool genderLoaded() const { return m_genderLoaded; }
    bool saving() const { return m_saving; }
    bool uploading() const { return m_uploading; }
    QString avatarUrl() const;
    QString avatarLetter() const;

    QCoro::Task<> loadGender();
    QCoro::Task<> save();
    QCoro::Task<> changeAvatar();

    // Fills the nickname from the session and fetches the profile; once.
    Q_INVOKABLE void start();
    Q_INVOKABLE void startSave();
    Q_INVOKABLE void startChangeAvatar();

Q_SIGNALS:
    void controllerChanged();
    void changed();
    // Everything was saved: the page closes.
    void saved();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    bool m_started = false;
    QString m_nickname;
    QString m_description;
    int m_gender = 0;
    QString m_initialName;
    QString m_initialDescription;
    int m_initialGender = 0;
    bool m_genderLoaded = false;
    bool m_saving = false;
    bool m_uploading = false;
};
