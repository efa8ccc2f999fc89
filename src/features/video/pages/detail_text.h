#pragma once

#include "core/network/content_preview.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The texts and measures of the detail pages that the views compute from a card.
class DetailText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A description longer than this many UTF-16 units folds to three lines behind a toggle.
    static constexpr int descriptionFoldLength = 60;

    explicit DetailText(QObject *parent = nullptr);

    // The category (or "Kelvu"), plays, comments and, when known, the publication time.
    Q_INVOKABLE static QString statisticsLine(const ContentPreview &item);
    Q_INVOKABLE static bool descriptionNeedsToggle(const QString &text);
    // "12 点赞  3 评论  450 浏览".
    Q_INVOKABLE static QString relatedCounts(const ContentPreview &item);
    // The landscape side panel: exactly this share of the window's width.
    Q_INVOKABLE static double sidePanelWidth(double windowWidth, double ratio) { return windowWidth * ratio; }
    // The portrait player: the picture's 16:9 across the width, at most half the window's height.
    Q_INVOKABLE static double portraitPlayerHeight(double width, double windowHeight);
};
