#pragma once

#include "core/download/download_task.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// Where the task list persists. Writes happen in the order they were asked for, each with the state of the
// moment it was asked for.
class DownloadTaskStore
{
public:
    virtual ~DownloadTaskStore() = default;

    // Reads the stored list once; later calls return at once.
    virtual QCoro::Task<> init() = 0;
    // The stored tasks in their order; empty before init().
    virtual QList<DownloadTask> getAll() const = 0;
    // Puts the task under its identifier (keeping its place) and completes when that state is written.
    virtual QCoro::Task<> upsert(DownloadTask task) = 0;
    virtual QCoro::Task<> remove(QString taskId) = 0;
    // Whether init() read everything that was stored, so that a media file that neither the list nor a list
    // set aside names is truly an orphan.
    virtual bool loadedCleanly() const = 0;
    // The text of every damaged list kept aside, by this run or an earlier one.
    virtual QList<QByteArray> setAsideLists() const { return {}; }
};
