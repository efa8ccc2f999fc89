#pragma once

#include "core/network/content_preview.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts the content cards build from a card's fields. Counts are plain decimal numbers.
class CardText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CardText(QObject *parent = nullptr);

    // "Kelvu 用户" for an empty name.
    Q_INVOKABLE static QString author(const QString &name);
    // "视频" for a video, "文章" for every other type.
    Q_INVOKABLE static QString kind(int type);
    Q_INVOKABLE static QString count(qint64 value);
    // "12 赞 · 3 评论 · 456 浏览"
    Q_INVOKABLE static QString rankingCounts(const ContentPreview &card);
    // "视频 · 作者 · 12 赞 · 456 浏览"
    Q_INVOKABLE static QString tagMeta(const ContentPreview &card);
};
