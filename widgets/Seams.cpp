/*
 * Supplies the program's file dialogs and desktop file opening through replaceable seams:
 * fileChooser() and desktopOpener() return what the setters installed or, while nothing is set,
 * built-in implementations. Each built-in dialog comes from newFileDialog, which uses Qt's widget
 * dialog, shows sizes, folder types and dates in the program's locale through a proxy model, and
 * widens the size and date columns to fit those texts. Each chooser method runs its dialog modally
 * and returns the first selected path, or an empty string when the dialog is cancelled.
 */
#include "Seams.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QUrl>

namespace {

// What the dialog's list shows of each file, in the program's locale.
class ProgramLocaleFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // Other roles, invalid indexes and a source that is not a file system model pass through
        // unchanged.
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        // In the file system model, column 1 is the size, 2 the type and 3 the modification date.
        switch (index.column()) {
        case 1:
            // Folders keep the source's own size text.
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

// The width a cell of the list needs to show `text` whole.
int cellWidth(const QTreeView& view, const QString& text)
{
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.text = text;
    opt.features = QStyleOptionViewItem::HasDisplay;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), &view).width();
}

// Qt sizes the list's size and date columns for English texts: in the
// program's locale they are wider, and would end in "…". They get the room
// of the widest size and date; the name takes what is left and gives way.
void fitSizesAndDates(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The list is looked up by its object name inside the widget dialog; if it is missing or has
    // fewer than four columns, the default widths stay.
    if (view == nullptr || view->header()->count() < 4) {
        return;
    }
    const QLocale locale;
    int size = 0;
    // Five units, from 1 byte up to 1024^4 bytes, are each measured just under 1024 of that unit:
    // unit 1024 gives 1024*1023 + 1013 = 1048565 bytes.
    for (qint64 unit = 1; unit <= (qint64{1} << 40); unit <<= 10) {
        size = qMax(size, cellWidth(*view, locale.formattedDataSize(unit * 1023 + unit * 99 / 100)));
    }
    const QDateTime widest(QDate(2088, 12, 28), QTime(20, 28));
    const int date = cellWidth(*view, locale.toString(widest, QLocale::ShortFormat));
    QHeaderView* header = view->header();
    // Once the last section no longer stretches, the name column alone takes up width changes.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->resizeSection(1, size);
    header->resizeSection(3, date);
}

QString chosen(QFileDialog& dialog)
{
    // value(0) yields an empty string when nothing is selected.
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
        // Unlike saveFileName, choosing an existing file asks no overwrite question.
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
    // Only the non-native dialog has the list view that the proxy model and the column widths act
    // on.
    d->setOption(QFileDialog::DontUseNativeDialog);
    // The proxy has the dialog as its parent, so it goes when the caller's unique_ptr deletes the
    // dialog.
    d->setProxyModel(new ProgramLocaleFiles(d.get()));
    fitSizesAndDates(*d);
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
