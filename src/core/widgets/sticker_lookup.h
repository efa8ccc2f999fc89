#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What a StickerImage draws for its code: the sticker's image once the packs know its address, else the
// placeholder. It waits on the one load of the packs the whole run shares.
class StickerLookup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged FINAL)
    // The image's address through the address filter; "" while there is none to draw.
    Q_PROPERTY(QString address READ address NOTIFY resolved FINAL)
    // The packs are loading, failed, or do not hold an address for the code: the placeholder with its
    // tooltip "表情".
    Q_PROPERTY(bool unresolved READ unresolved NOTIFY resolved FINAL)

public:
    explicit StickerLookup(QObject *parent = nullptr);

    const QString &code() const { return m_code; }
    void setCode(const QString &code);
    const QString &address() const { return m_address; }
    bool unresolved() const { return m_address.isEmpty(); }

Q_SIGNALS:
    void codeChanged();
    void resolved();

private:
    void resolve();

    QString m_code;
    QString m_address;
};
