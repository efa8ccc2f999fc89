#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The pages the navigator can show, by name. A page that is not built yet is a stub: the stub page shows
// its title and passes its arguments on untouched, so every entry already navigates.
class PageRegistry
{
public:
    struct Entry
    {
        QUrl url;
        QString title; // stubs only
        bool stub = false;
    };

    void registerPage(const QString &name, const QUrl &url);
    void registerStub(const QString &name, const QString &title);
    std::optional<Entry> find(const QString &name) const;
    QStringList names() const;

    // Every page of the application, registered on first use.
    static PageRegistry &app();
    // A QML file of the module, by its path below src/.
    static QUrl moduleFile(const QString &path);

private:
    QHash<QString, Entry> m_entries;
};

// Fills the registry with the application's pages; a feature replaces its stub line when its page lands.
void registerAppPages(PageRegistry &registry);
