#pragma once

#include <QByteArray>
#include <QString>

// A small PNG for the demo's covers and avatars: a diagonal gradient in two colours picked from the key, so the
// same key always looks the same and neighbouring keys differ. Round ones are transparent outside the circle.
QByteArray placeholderPng(const QString &key, int width, int height, bool round = false);
