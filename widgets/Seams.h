#pragma once

#include <QString>

class QWidget;

// File and folder choice and opening a document with the desktop go through
// these seams so tests can answer them.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Empty result: the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // The same, replacing an existing file without asking (the export's choice).
    virtual QString saveFileNameReplacing(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter)
    {
        return saveFileName(parent, caption, dir, filter);
    }
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

FileChooser& fileChooser();
void setFileChooser(FileChooser* c);  // nullptr restores the dialogs

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Opens a local file with the desktop's default program; false when it could not.
    virtual bool openFile(const QString& path) = 0;
};

DesktopOpener& desktopOpener();
void setDesktopOpener(DesktopOpener* o);  // nullptr restores the desktop
