#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The assets page: the session's coin balance and the backpack, both read from the controller whenever it
// changes. Opening refreshes both once; only "重试" loads the backpack again.
class AssetsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString coinText READ coinText NOTIFY changed FINAL)
    // "loading", "error", "empty" or "items".
    Q_PROPERTY(QString backpackBody READ backpackBody NOTIFY changed FINAL)
    Q_PROPERTY(QString backpackError READ backpackError NOTIFY changed FINAL)
    // {name, subtitle, countText, icon}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed FINAL)

public:
    explicit AssetsPageState(QObject *parent = nullptr);

    // The balance as shown: the digits alone for a whole number (never an exponent), else the shortest text
    // that reads back as the same number; "—" for none.
    static QString formatCoin(std::optional<double> value);
    // The icon file (without ".svg") of an item's tag.
    static QString iconOf(const QString &tag);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    QString coinText() const;
    QString backpackBody() const;
    QString backpackError() const;
    QVariantList rows() const;

    // After the page's first frame: the session's fresh figures and the backpack.
    Q_INVOKABLE void start();
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void controllerChanged();
    void changed();

private:
    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QMetaObject::Connection m_watch;
    bool m_started = false;
};
