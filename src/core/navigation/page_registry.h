#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

// The pages and sheets the navigator can show, by name. A page goes on the stack; a sheet (a bottom sheet or
// a dialog) opens over the top page. One not built yet is a stub: it shows its title and passes its
// arguments on untouched, so every entry already navigates.
class PageRegistry
{
public:
    enum class Kind { Page, Sheet };
    // How a page comes onto the stack and leaves it.
    enum class Transition { Slide, None };

    struct Entry
    {
        QUrl url;
        QString title; // stubs only
        bool stub = false;
        Kind kind = Kind::Page;
        Transition transition = Transition::Slide;
    };

    void registerPage(const QString &name, const QUrl &url, Transition transition = Transition::Slide);
    void registerStub(const QString &name, const QString &title);
    // The file's root is a Popup with a "result" property: what it closes with (see BottomSheet.qml).
    void registerSheet(const QString &name, const QUrl &url);
    void registerSheetStub(const QString &name, const QString &title);
    // A name that stands for one of several pages: the chooser picks the page from the properties it is
    // pushed with, so the stack holds the page itself under its own name.
    using Chooser = std::function<QString(const QVariantMap &properties)>;
    void registerDispatch(const QString &name, Chooser chooser);
    // The name the push really builds: the dispatched one, else the name itself.
    QString resolve(const QString &name, const QVariantMap &properties) const;
    std::optional<Entry> find(const QString &name) const;
    QStringList names() const;

    // Every page of the application, registered on first use.
    static PageRegistry &app();
    // A QML file of the module, by its path below src/.
    static QUrl moduleFile(const QString &path);

private:
    QHash<QString, Entry> m_entries;
    QHash<QString, Chooser> m_choosers;
};

// Fills the registry with the application's pages; a feature replaces its stub line when its page lands.
void registerAppPages(PageRegistry &registry);
