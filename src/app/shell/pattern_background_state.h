#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppBackgroundScope;

// What a page background draws: the holder's image when its file exists and decodes, otherwise the diamond
// pattern. While a new image loads the previous one stays; an image that cannot be decoded gives the pattern.
class PatternBackgroundState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The background's own item; the holder is looked up from it.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    // The file to load; empty when there is none to show.
    Q_PROPERTY(QUrl requestedSource READ requestedSource NOTIFY sourcesChanged)
    // The last file that decoded and still applies.
    Q_PROPERTY(QUrl shownSource READ shownSource NOTIFY sourcesChanged)
    Q_PROPERTY(bool showPattern READ showPattern NOTIFY sourcesChanged)
    Q_PROPERTY(double imageOpacity READ imageOpacity NOTIFY imageOpacityChanged)

public:
    explicit PatternBackgroundState(QObject *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

    QUrl requestedSource() const { return m_requested; }
    QUrl shownSource() const { return m_shown; }
    bool showPattern() const { return m_requested.isEmpty() || m_shown.isEmpty(); }
    double imageOpacity() const;

    // The image element's outcome for a source; one for a source no longer requested is stale.
    Q_INVOKABLE void imageLoaded(const QUrl &source, bool decoded);
    // Looks the holder up again and checks the file again.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void itemChanged();
    void sourcesChanged();
    void imageOpacityChanged();

private:
    void attachScope(AppBackgroundScope *scope);
    void recheck();

    QPointer<QQuickItem> m_item;
    QPointer<AppBackgroundScope> m_scope;
    QUrl m_requested;
    QUrl m_shown;
};
