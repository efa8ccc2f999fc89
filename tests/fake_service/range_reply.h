#pragma once

#include "fake_service/fake_service.h"

// Answers like a file host that supports byte ranges: "Accept-Ranges: bytes" always, a 206 with
// "Content-Range" for one satisfiable range, a 416 for one past the end, and the whole body (200) without a
// Range header or with one it does not understand (several ranges included).
FakeReply rangedReply(const FakeRequest &request, const QByteArray &content, const QByteArray &contentType);

// Routes every method of the path to rangedReply over the content.
void serveRanged(FakeService &service, const QString &path, QByteArray content, QByteArray contentType);
