#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// What the host instantiates: runs the application's start once the engine has built it, then holds the
// root view that start created, sized to itself.
class KelvuMain : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // Null until start-up has shown it.
    Q_PROPERTY(QQuickItem *rootView READ rootView NOTIFY rootViewChanged FINAL)

public:
    explicit KelvuMain(QQuickItem *parent = nullptr);

    QQuickItem *rootView() const { return m_rootView; }
    void setRootView(QQuickItem *view);

Q_SIGNALS:
    void rootViewChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void fitRootView();

    QPointer<QQuickItem> m_rootView;
};
