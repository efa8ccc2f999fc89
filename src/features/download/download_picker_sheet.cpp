/*
 * Gathers what a video page knows about its video and pushes the picker sheet with it. C++ callers
 * fill in Arguments and await show(); the QML overload reads a loose map into the same structure
 * and wraps the same coroutine in a PendingResult. Both therefore pass through toProperties(),
 * which alone sets the property names the sheet receives.
 */
#include "features/download/download_picker_sheet.h"

#include "app/controller/pending_result.h"
#include "core/common/id_text.h"
#include "core/download/download_manager.h"
#include "core/navigation/navigator.h"

#include <QJSEngine>

QVariantMap DownloadPickerSheet::Arguments::toProperties() const
{
    QVariantList list;
    for (const VideoQuality &quality : qualities)
        list.append(QVariant::fromValue(quality));
    return {{QStringLiteral("videoId"), videoId},
            {QStringLiteral("videoTitle"), title},
            {QStringLiteral("cover"), cover},
            {QStringLiteral("qualities"), list},
            {QStringLiteral("initialQuality"), QVariant::fromValue(initialQuality)},
            {QStringLiteral("manager"), QVariant::fromValue<QObject *>(manager)}};
}

DownloadPickerSheet::DownloadPickerSheet(QObject *parent) : QObject(parent) {}

DownloadPickerSheet *DownloadPickerSheet::instance()
{
    // Created on first use without a parent and never deleted here, so C++ and QML share one
    // object.
    static DownloadPickerSheet *sheet = new DownloadPickerSheet(nullptr);
    return sheet;
}

DownloadPickerSheet *DownloadPickerSheet::create(QQmlEngine *, QJSEngine *)
{
    DownloadPickerSheet *sheet = instance();
    // Without this the QML engine could take ownership and delete an object that instance() still
    // hands out.
    QJSEngine::setObjectOwnership(sheet, QJSEngine::CppOwnership);
    return sheet;
}

QCoro::Task<> DownloadPickerSheet::show(Arguments arguments)
{
    co_await Navigator::instance()->pushForResult(sheetName, arguments.toProperties());
}

PendingResult *DownloadPickerSheet::show(const QVariantMap &arguments)
{
    Arguments given;
    given.videoId = idFromValue(arguments.value(QStringLiteral("videoId"))).value_or(0);
    given.title = arguments.value(QStringLiteral("title")).toString();
    given.cover = arguments.value(QStringLiteral("cover")).toString();
    for (const QVariant &quality : arguments.value(QStringLiteral("qualities")).toList()) {
        // Compares the exact type, so entries of another type are dropped instead of becoming
        // default-constructed qualities.
        if (quality.metaType() == QMetaType::fromType<VideoQuality>())
            given.qualities.append(quality.value<VideoQuality>());
    }
    const QVariant initial = arguments.value(QStringLiteral("initialQuality"));
    if (initial.metaType() == QMetaType::fromType<VideoQuality>())
        given.initialQuality = initial.value<VideoQuality>();
    else if (!given.qualities.isEmpty())
        given.initialQuality = given.qualities.first();
    // A missing or foreign object casts to null, which stands for the process-wide manager.
    given.manager = qobject_cast<DownloadManager *>(arguments.value(QStringLiteral("manager")).value<QObject *>());
    return PendingResult::track(show(std::move(given)));
}
