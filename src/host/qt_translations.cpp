#include "host/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const QString language = QStringLiteral("zh_CN");
// The modules whose texts can reach the screen: widgets' and dialogs' buttons, Qt Quick's dialogs, the
// player's errors.
const QStringList catalogues{QStringLiteral("qtbase"), QStringLiteral("qtdeclarative"), QStringLiteral("qtmultimedia")};

// The few texts of Qt Quick's dialogs that Qt's own catalogues leave in English. Installed before them, so
// a catalogue that has a text wins.
class DialogTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts{
            {QByteArrayLiteral("FileDialog\nFile name"), QStringLiteral("文件名")},
            {QByteArrayLiteral("FileDialog\nFilter"), QStringLiteral("筛选")},
            {QByteArrayLiteral("MessageDialog\nShow Details..."), QStringLiteral("显示详细信息…")},
            {QByteArrayLiteral("MessageDialog\nHide Details..."), QStringLiteral("隐藏详细信息…")},
        };
        if (!context || !sourceText)
            return QString();
        return texts.value(QByteArray(context) + '\n' + sourceText);
    }
};

// What Windows' deployment tool writes beside a program: the modules' catalogues merged into one.
const QString merged = QStringLiteral("qt");

bool holds(const QString &folder, const QString &catalogue)
{
    return QFileInfo::exists(QDir(folder).filePath(catalogue + u'_' + language + QStringLiteral(".qm")));
}

QString folderWithCatalogues(const QString &dataFolder)
{
    for (const QString &folder : {QDir(dataFolder).filePath(QStringLiteral("translations")),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (holds(folder, catalogues.constFirst()) || holds(folder, merged))
            return folder;
    }
    return QString();
}

} // namespace

QString installQtTranslations(const QString &dataFolder)
{
    QCoreApplication *application = QCoreApplication::instance();
    QCoreApplication::installTranslator(new DialogTexts(application));
    const QString folder = folderWithCatalogues(dataFolder);
    if (folder.isEmpty())
        return folder;
    // Qt's own folder also holds a catalogue named like the merged one, which only points at some modules'.
    for (const QString &catalogue : holds(folder, catalogues.constFirst()) ? catalogues : QStringList{merged}) {
        auto *translator = new QTranslator(application);
        if (translator->load(catalogue + u'_' + language, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    return folder;
}
