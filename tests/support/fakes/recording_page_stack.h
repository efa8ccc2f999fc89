#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

// Stands in for the root view's StackView: records what the navigator pushes and pops, and builds a bare
// object for each page. A pop deletes the page later, as the StackView does after its transition.
class RecordingPageStack final : public QObject
{
    Q_OBJECT

public:
    struct Push
    {
        QString url;
        QVariantMap properties;
        QPointer<QObject> page;
    };

    using QObject::QObject;

    Q_INVOKABLE QVariant pushPage(const QVariant &url, const QVariant &properties);
    Q_INVOKABLE void popPage();
    Q_INVOKABLE void popToRootPage();

    // Pages are not built (pushPage answers null).
    bool refuse = false;

    QObject root;
    QList<Push> pushes;
    // The pages on the stack above the root, bottom first.
    QList<QPointer<QObject>> shown;
    int pops = 0;
    int popsToRoot = 0;
};
