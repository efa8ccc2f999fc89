#pragma once

#include "core/common/kelvu_error.h"

#include <QString>

// A file-system failure while copying or deleting a background image; its message is the system's text.
class BackgroundStorageException : public KelvuError
{
public:
    using KelvuError::KelvuError;
};

// The private folder "theme_backgrounds" in the application-support folder, which holds the copies of the
// images the user chose as the pages' background.
class AppBackgroundStorage
{
public:
    // Copies the picked image into the folder as "background_<microseconds since the epoch><extension>" and
    // returns the copy's absolute path. Throws BackgroundStorageException.
    static QString importImage(const QString &pickedFile);
    // Deletes the file only when its cleaned absolute path lies strictly inside the folder; anything else,
    // a missing file included, is left alone. Throws BackgroundStorageException when a deletion fails.
    static void removeManagedImage(const QString &path);

    // The extension a copy of this file gets: its own in lower case, or ".jpg" when that is empty or
    // longer than 8 characters (dot included).
    static QString copyExtension(const QString &fileName);

private:
    static QString directory();
    static bool isManagedPath(const QString &path);
};
