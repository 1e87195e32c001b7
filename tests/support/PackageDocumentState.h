#pragma once

// Puts a document into the state a test starts from, as no command of the window would: a file
// name the next Save writes without writing it first, and the unsaved flag set or cleared.
// PackageDocument lets this class in as a friend; the program itself has no such way.

#include "ui/PackageDocument.h"

#include <QString>

class PackageDocumentState
{
public:
    static void setFileName(PackageDocument &document, const QString &fileName)
    {
        document.setFileName(fileName);
    }
    static void setModified(PackageDocument &document, bool modified)
    {
        document.setModified(modified);
    }
};
