#pragma once

#include "core/common/json.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Submission kinds.
namespace SubmissionKind {
constexpr int article = 0;
constexpr int video = 1;
} // namespace SubmissionKind

// The label of a submission's review state, for the list and the detail alike.
QString submissionStatusLabel(qint64 status);

// One row of the member's submission list.
class SubmissionItem
{
    Q_GADGET
    QML_VALUE_TYPE(submissionItem)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(qint64 status READ status CONSTANT FINAL)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT FINAL)
    // QML sees a missing time as undefined.
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT FINAL)
    Q_PROPERTY(QString cover READ cover CONSTANT FINAL)

public:
    SubmissionItem() = default;

    // Never fails; the nested "resource" stands in for a missing title or cover.
    static SubmissionItem fromJson(const Json &item);

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    qint64 status() const { return m_status; }
    QString statusLabel() const { return submissionStatusLabel(m_status); }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }
    const QString &cover() const { return m_cover; }

private:
    QVariant createdAtValue() const;

    qint64 m_id = 0;
    QString m_title;
    qint64 m_status = 0;
    std::optional<QDateTime> m_createdAt;
    QString m_cover;
};
