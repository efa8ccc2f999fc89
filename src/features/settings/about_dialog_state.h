#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the about dialog shows of this release and the project, and its link to the repository.
class AboutDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString versionName READ versionName CONSTANT FINAL)
    Q_PROPERTY(int buildNumber READ buildNumber CONSTANT FINAL)
    Q_PROPERTY(QString repositoryPage READ repositoryPage CONSTANT FINAL)
    // The libraries the program ships with: [{name, licence}].
    Q_PROPERTY(QVariantList licences READ licences CONSTANT FINAL)

public:
    explicit AboutDialogState(QObject *parent = nullptr);

    QString versionName() const;
    int buildNumber() const;
    QString repositoryPage() const;
    QVariantList licences() const;

    // In the system browser; whether it opened is not shown.
    Q_INVOKABLE void openRepository();
};
