/*
 * Builds a plain QObject for each page or sheet, hands it back in a QVariant and logs the request.
 * The shown list follows the pages now on the stack, while pushes and sheets keep their entries
 * after a pop or close.
 */
#include "support/fakes/recording_page_stack.h"

QVariant RecordingPageStack::pushPage(const QVariant &url, const QVariant &properties, const QVariant &immediate)
{
    // A refused push is recorded in neither pushes nor shown.
    if (refuse)
        return QVariant();
    auto *page = new QObject(this);
    pushes.append({url.toString(), properties.toMap(), page, immediate.toBool()});
    shown.append(page);
    return QVariant::fromValue(page);
}

void RecordingPageStack::popPage(const QVariant &immediate)
{
    ++pops;
    if (immediate.toBool())
        ++immediatePops;
    if (shown.isEmpty())
        return;
    // The QPointer is null if the page was already deleted elsewhere.
    if (QObject *page = shown.takeLast())
        page->deleteLater();
}

void RecordingPageStack::popToRootPage()
{
    ++popsToRoot;
    while (!shown.isEmpty()) {
        if (QObject *page = shown.takeLast())
            page->deleteLater();
    }
}

QVariant RecordingPageStack::openSheet(const QVariant &url, const QVariant &properties)
{
    if (refuse)
        return QVariant();
    auto *sheet = new QObject(this);
    sheets.append({url.toString(), properties.toMap(), sheet});
    return QVariant::fromValue(sheet);
}

void RecordingPageStack::closeSheet(const QVariant &sheet)
{
    ++sheetsClosed;
    if (QObject *closed = sheet.value<QObject *>())
        closed->deleteLater();
}
