#include "Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace {

class DialogChooser : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter);
    }
    QString saveFileNameReplacing(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
};

class ShellOpener : public DesktopOpener {
public:
    bool openFile(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

FileChooser*& chooser()
{
    static FileChooser* c = nullptr;
    return c;
}

DesktopOpener*& opener()
{
    static DesktopOpener* o = nullptr;
    return o;
}

}  // namespace

FileChooser& fileChooser()
{
    static DialogChooser d;
    return chooser() != nullptr ? *chooser() : d;
}

void setFileChooser(FileChooser* c)
{
    chooser() = c;
}

DesktopOpener& desktopOpener()
{
    static ShellOpener s;
    return opener() != nullptr ? *opener() : s;
}

void setDesktopOpener(DesktopOpener* o)
{
    opener() = o;
}
