/*
 * Keeps two hash tables that turn a name into an entry: resolve first lets a chooser swap the
 * requested name for another, then find looks that name up. Registering a name again replaces what
 * it held, so a real page can take over from its stub.
 */
#include "core/navigation/page_registry.h"

void PageRegistry::registerPage(const QString &name, const QUrl &url, Transition transition)
{
    m_entries.insert(name, Entry{url, QString(), false, Kind::Page, transition});
}

void PageRegistry::registerStub(const QString &name, const QString &title)
{
    m_entries.insert(name, Entry{moduleFile(QStringLiteral("core/navigation/StubPage.qml")), title, true, Kind::Page});
}

void PageRegistry::registerSheet(const QString &name, const QUrl &url)
{
    m_entries.insert(name, Entry{url, QString(), false, Kind::Sheet});
}

void PageRegistry::registerSheetStub(const QString &name, const QString &title)
{
    m_entries.insert(name,
                     Entry{moduleFile(QStringLiteral("core/navigation/StubSheet.qml")), title, true, Kind::Sheet});
}

void PageRegistry::registerDispatch(const QString &name, Chooser chooser)
{
    m_choosers.insert(name, std::move(chooser));
}

QString PageRegistry::resolve(const QString &name, const QVariantMap &properties) const
{
    const auto chooser = m_choosers.constFind(name);
    // One step only: the chosen name is not run through the choosers again, and find returns
    // nothing if it has no entry.
    return chooser == m_choosers.constEnd() ? name : (*chooser)(properties);
}

std::optional<PageRegistry::Entry> PageRegistry::find(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return std::nullopt;
    return *found;
}

QStringList PageRegistry::names() const
{
    // Hash order is arbitrary, so the keys are sorted for a stable list.
    QStringList list = m_entries.keys();
    list.sort();
    return list;
}

PageRegistry &PageRegistry::app()
{
    // The static is still being initialised while the lambda runs, so registerAppPages must not
    // call app() itself.
    static PageRegistry registry = [] {
        PageRegistry pages;
        registerAppPages(pages);
        return pages;
    }();
    return registry;
}

QUrl PageRegistry::moduleFile(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/Kelvu/") + path);
}
