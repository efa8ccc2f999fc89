/*
 * Declares the state that reader settings controls bind to. The properties are read-only, so
 * changes go through the invokable setters, and one shared signal makes bindings reread all
 * values.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// "文章阅读设置": three switches, each written as soon as it changes, inert until the stored values are in.
class ArticleReaderSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed FINAL)
    Q_PROPERTY(bool scrollbar READ scrollbar NOTIFY changed FINAL)
    Q_PROPERTY(bool fullCommentInput READ fullCommentInput NOTIFY changed FINAL)
    Q_PROPERTY(bool showDislike READ showDislike NOTIFY changed FINAL)

public:
    explicit ArticleReaderSettingsPageState(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    bool scrollbar() const { return m_scrollbar; }
    bool fullCommentInput() const { return m_fullCommentInput; }
    bool showDislike() const { return m_showDislike; }

    // Repeated calls are harmless: once loaded, it neither reads the preferences again nor emits.
    Q_INVOKABLE void start();
    Q_INVOKABLE void setScrollbar(bool value);
    Q_INVOKABLE void setFullCommentInput(bool value);
    Q_INVOKABLE void setShowDislike(bool value);

Q_SIGNALS:
    void changed();

private:
    bool m_loaded = false;
    // Placeholders until start() has run; check loaded before taking a false here as the stored
    // choice.
    bool m_scrollbar = false;
    bool m_fullCommentInput = false;
    bool m_showDislike = false;
};
