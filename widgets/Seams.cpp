#include "Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QUrl>

namespace {

// What the dialog's list shows of each file, in the program's locale.
class ProgramLocaleFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case 1:
            if (!files->isDir(source)) {
                return QLocale().formattedDataSize(files->size(source));
            }
            break;
        case 2:
            if (files->isDir(source)) {
                return QStringLiteral("文件夹");
            }
            break;
        case 3:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

QString chosen(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

class DialogChooser : public FileChooser {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        auto d = newFileDialog(parent, caption, dir, filter);
        d->setAcceptMode(QFileDialog::AcceptSave);
        return chosen(*d);
    }
    QString saveFileNameReplacing(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter) override
    {
        auto d = newFileDialog(parent, caption, dir, filter);
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setOption(QFileDialog::DontConfirmOverwrite);
        return chosen(*d);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        auto d = newFileDialog(parent, caption, dir, filter);
        d->setFileMode(QFileDialog::ExistingFile);
        return chosen(*d);
    }
    QString existingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
    {
        auto d = newFileDialog(parent, caption, dir, QString());
        d->setFileMode(QFileDialog::Directory);
        d->setOption(QFileDialog::ShowDirsOnly);
        return chosen(*d);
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

std::unique_ptr<QFileDialog> newFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter)
{
    auto d = std::make_unique<QFileDialog>(parent, caption, dir, filter);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setProxyModel(new ProgramLocaleFiles(d.get()));
    return d;
}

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
