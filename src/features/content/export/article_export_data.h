#pragma once

#include "core/common/kelvu_error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The records of one article export run; none of them is stored.

struct ArticleExportData
{
    QString title;
    QString authorName;
    QString content;    // the raw body: Quill delta, HTML or text; "" when there is none
    QString sourceLink; // the article's web link
};

enum class ArticleExportFormat { markdown, image };

QString toString(ArticleExportFormat format);

struct ArticleExportOptions
{
    ArticleExportFormat format = ArticleExportFormat::markdown;
    bool includeComments = false;
    bool includeFooter = false;
    double contentScale = 1.0; // the long image only
};

struct ArticleExportComment
{
    QString userName; // as delivered, may be blank
    QString content;  // Markdown
    std::optional<QDateTime> createdAt;
    QList<ArticleExportComment> replies; // always empty for a reply

};

bool operator==(const ArticleExportComment &a, const ArticleExportComment &b);
inline bool operator!=(const ArticleExportComment &a, const ArticleExportComment &b) { return !(a == b); }

// Written by the progress dialog, read by the exporters between their steps; never reset.
class ExportCancellation
{
public:
    bool cancelled() const { return m_cancelled; }
    void requestCancel() { m_cancelled = true; }

private:
    bool m_cancelled = false;
};

class ExportCancelledException : public KelvuError
{
public:
    ExportCancelledException() : KelvuError(QStringLiteral("导出已取消")) {}
};

class ArticleExportException : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
