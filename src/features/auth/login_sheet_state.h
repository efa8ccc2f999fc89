#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class AppController;

// The timer of the code's resend countdown; tests shorten it.
struct LoginSheetSettings
{
    std::chrono::milliseconds countdownTick{1000};

    static LoginSheetSettings &current();
};

// The login sheet's state: the mode, the four inputs (each mode keeps its own), the resend countdown and the
// three ways in. It checks the inputs, leaves the work to the controller and shows its answer as a notice;
// closeRequested asks the sheet to close after a login or a switch went through. The controller's busy flags
// are read straight from it, so a sheet reopened during a request shows it still running.
class LoginSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged FINAL)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscurePasswordChanged FINAL)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged FINAL)
    Q_PROPERTY(QString sendCodeText READ sendCodeText NOTIFY countdownChanged FINAL)
    Q_PROPERTY(QString accountText MEMBER m_accountText NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString passwordText MEMBER m_passwordText NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString phoneText MEMBER m_phoneText NOTIFY inputsChanged FINAL)
    Q_PROPERTY(QString codeText MEMBER m_codeText NOTIFY inputsChanged FINAL)
    // The saved accounts offered for a switch: only while nobody is logged in.
    Q_PROPERTY(QVariantList savedRows READ savedRows NOTIFY accountsChanged FINAL)
    Q_PROPERTY(bool loggingIn READ loggingIn NOTIFY accountsChanged FINAL)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY accountsChanged FINAL)
    Q_PROPERTY(bool switching READ switching NOTIFY accountsChanged FINAL)
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY accountsChanged FINAL)

public:
    enum class Mode { Password, Sms };
    Q_ENUM(Mode)

    explicit LoginSheetState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool obscure);
    int countdown() const { return m_countdown; }
    QString sendCodeText() const;
    QVariantList savedRows() const;
    bool loggingIn() const;
    bool sendingCode() const;
    bool switching() const;
    bool canSendCode() const;

    void setInputs(const QString &account, const QString &password, const QString &phone, const QString &code);

    // 1 followed by ten digits, the whole text.
    static bool isPhone(const QString &text);

    QCoro::Task<> login();
    QCoro::Task<> sendCode();
    QCoro::Task<> switchTo(QString accountKey);

    Q_INVOKABLE void startLogin();
    Q_INVOKABLE void startSendCode();
    Q_INVOKABLE void startSwitchTo(const QString &accountKey);
    // The sheet is going: stops the countdown, and no answer arriving later closes or notifies anything.
    Q_INVOKABLE void sheetClosing();

Q_SIGNALS:
    void controllerChanged();
    void modeChanged();
    void obscurePasswordChanged();
    void countdownChanged();
    void inputsChanged();
    void accountsChanged();
    void closeRequested();

private:
    void tick();
    bool shown() const { return !m_closing; }

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    Mode m_mode = Mode::Password;
    bool m_obscurePassword = true;
    int m_countdown = 0;
    QTimer m_countdownTimer;
    QString m_accountText;
    QString m_passwordText;
    QString m_phoneText;
    QString m_codeText;
    bool m_closing = false;
};

// Opens the login sheet over the top page and completes when it has closed, whether or not someone logged
// in: the caller reads the controller's session.
QCoro::Task<> showLoginSheet(AppController *controller);
