#pragma once

#include <QString>

#include <memory>

class QFileDialog;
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

// The file dialog the chooser shows: Qt's own rather than the desktop's, so that
// it speaks the program's language, with the type of a folder and the dates and
// sizes of the files as the program's locale writes them (Qt writes them in the
// system's). Filters, captions and buttons as given and as Qt's translations say.
std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter);
void setFileChooser(FileChooser* c);  // nullptr restores the dialogs

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Opens a local file with the desktop's default program; false when it could not.
    virtual bool openFile(const QString& path) = 0;
};

DesktopOpener& desktopOpener();
void setDesktopOpener(DesktopOpener* o);  // nullptr restores the desktop
