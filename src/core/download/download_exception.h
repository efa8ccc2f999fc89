#pragma once

#include "core/common/kelvu_error.h"

#include <QString>

// The class of a download failure; the retry rules rest on it. Only network and timeout are retried.
class DownloadErrorKind
{
public:
    enum Value { network, timeout, http, auth, notFound, disk };

    constexpr DownloadErrorKind(Value value = network) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    QString name() const;
    // "DownloadErrorKind.<name>", for diagnostics.
    QString toString() const;

private:
    Value m_value;
};

// A failure of the download engine with the text the user reads.
class DownloadException : public KelvuError
{
public:
    DownloadException(QString message, DownloadErrorKind kind) : KelvuError(std::move(message)), m_kind(kind) {}

    DownloadErrorKind kind() const noexcept { return m_kind; }

private:
    DownloadErrorKind m_kind;
};

// A body that broke off after its head: the connection dropped or was aborted. Deliberately no
// DownloadException: whoever reads the body decides what an interrupted body means.
class DownloadStreamError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

// A file operation of the download engine that failed (moving a finished part, writing the task list).
class DownloadFileError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

// Ends a run whose task is being paused, canceled or deleted, or has disappeared. Never shown to the user.
class DownloadCancelledException : public std::exception
{
public:
    const char *what() const noexcept override { return "download cancelled"; }
};
