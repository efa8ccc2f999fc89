#pragma once

#include <QString>

// Qt's own texts (the buttons and labels of its dialogs, the menus it draws) in the client's language. Every
// text of the client is Simplified Chinese, so Qt speaks it too, whatever the system's language.
//
// The catalogues are looked for in the data folder's "translations" (where a deployment ships them beside
// the app), then in the Qt installation's own folder (on Windows the "translations" folder beside a
// deployed program, where the deployment tool merges the modules' catalogues into one, "qt_zh_CN.qm").
// Answers the folder they were loaded from, or "" when neither has them.
QString installQtTranslations(const QString &dataFolder);
