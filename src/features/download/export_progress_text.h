#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The progress text of one video export, which its dialog follows; empty until the first report.
class ExportProgressText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the export flow.")
    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)

public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged();
    }

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};
