#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

// Stands in for the root view's StackView: records what the navigator pushes, pops, opens and closes, and
// builds a bare object for each page and sheet. A pop deletes the page later, as the StackView does after
// its transition; a closed sheet goes later too. A test closes a sheet as its user would by telling the
// navigator sheetClosed(sheet, result).
class RecordingPageStack final : public QObject
{
    Q_OBJECT

public:
    struct Push
    {
        QString url;
        QVariantMap properties;
        QPointer<QObject> page;
        bool immediate = false;
    };

    using QObject::QObject;

    Q_INVOKABLE QVariant pushPage(const QVariant &url, const QVariant &properties, const QVariant &immediate);
    Q_INVOKABLE void popPage(const QVariant &immediate);
    Q_INVOKABLE void popToRootPage();
    Q_INVOKABLE QVariant openSheet(const QVariant &url, const QVariant &properties);
    Q_INVOKABLE void closeSheet(const QVariant &sheet);

    // Pages are not built (pushPage answers null).
    bool refuse = false;

    QObject root;
    QList<Push> pushes;
    // The pages on the stack above the root, bottom first.
    QList<QPointer<QObject>> shown;
    int pops = 0;
    int immediatePops = 0;
    int popsToRoot = 0;
    QList<Push> sheets;
    int sheetsClosed = 0;
};
