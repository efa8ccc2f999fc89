#pragma once

#include "core/download/download_part_source.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

class AppController;

// The addresses of a video's parts in one quality: every current quality whose labels give the key, in the
// service's order. Empty when none does; a failure of the play-address request passes on, as does a
// controller that is gone.
QCoro::Task<QList<DownloadPartSource>> resolvePartSources(QPointer<AppController> controller, qint64 videoId,
                                                          QString qualityKey);
