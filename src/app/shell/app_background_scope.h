#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Holds the pages' background image for everything inside it: pages, and the sheets and dialogs of its
// window. The root view places it above the navigator and acts on the change requests.
class AppBackgroundScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imagePath READ imagePath WRITE setImagePath NOTIFY imagePathChanged)
    Q_PROPERTY(double imageOpacity READ imageOpacity WRITE setImageOpacity NOTIFY imageOpacityChanged)

public:
    explicit AppBackgroundScope(QQuickItem *parent = nullptr);
    ~AppBackgroundScope() override;

    QString imagePath() const { return m_imagePath; }
    void setImagePath(const QString &path);
    double imageOpacity() const { return m_imageOpacity; }
    void setImageOpacity(double opacity);

    // "" removes the image.
    Q_INVOKABLE void changeImage(const QString &path) { Q_EMIT imageChangeRequested(path); }
    Q_INVOKABLE void changeOpacity(double opacity) { Q_EMIT opacityChangeRequested(opacity); }

    // The nearest holder above the item, else the one of the item's window (a popup's items live outside
    // the page tree); null when there is none.
    static AppBackgroundScope *maybeOf(const QQuickItem *item);

Q_SIGNALS:
    void imagePathChanged();
    void imageOpacityChanged();
    void imageChangeRequested(const QString &path);
    void opacityChangeRequested(double opacity);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void registerWindow(QQuickWindow *window);

    QString m_imagePath;
    double m_imageOpacity = 0.35;
    QPointer<QQuickWindow> m_window;
};
