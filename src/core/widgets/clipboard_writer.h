#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The clipboard for a view: copies a text through the registered clipboard service and tells the view once
// the write is done, so the view says "已复制" only for what really arrived. Nothing is told after the view
// (and this object with it) went away.
class ClipboardWriter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // True for feedbackMs after each copy; each copy's own wait ends it, an earlier one included.
    Q_PROPERTY(bool justCopied READ justCopied NOTIFY justCopiedChanged FINAL)
    Q_PROPERTY(int feedbackMs READ feedbackMs WRITE setFeedbackMs NOTIFY feedbackMsChanged FINAL)

public:
    // How long a copy shows as done unless a view sets its own; tests shorten it.
    static int &defaultFeedbackMs();

    explicit ClipboardWriter(QObject *parent = nullptr);

    bool justCopied() const { return m_justCopied; }
    int feedbackMs() const { return m_feedbackMs; }
    void setFeedbackMs(int ms);

    Q_INVOKABLE void copy(const QString &text);

Q_SIGNALS:
    void copied();
    // "复制失败：" and the reason.
    void failed(const QString &notice);
    void justCopiedChanged();
    void feedbackMsChanged();

private:
    void setJustCopied(bool copied);

    bool m_justCopied = false;
    int m_feedbackMs;
};
