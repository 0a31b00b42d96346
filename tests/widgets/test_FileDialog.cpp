#include "widgets/Seams.h"

#include "support/ModalDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A folder holding a sub-folder "备份" and a backup file of a backup's usual size.
struct ShopFolder {
    QTemporaryDir dir;
    ShopFolder()
    {
        QDir(dir.path()).mkdir(u"备份"_s);
        QFile f(dir.filePath(u"jxc_ls_20141212_101010.bak"_s));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray(13110, 'x'));
        }
    }
};

// The open dialog on that folder, shown in its detail view with the folder read.
std::unique_ptr<QFileDialog> shownDialog(const ShopFolder& folder)
{
    auto dlg = newFileDialog(nullptr, u"打开"_s, folder.dir.path(), u"备份文件 (*.bak)"_s);
    dlg->setViewMode(QFileDialog::Detail);
    auto* files = dlg->findChild<QFileSystemModel*>();
    EXPECT_NE(files, nullptr);
    if (files == nullptr) {
        return dlg;
    }
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    showActive(dlg.get());
    if (loaded.isEmpty()) {
        EXPECT_TRUE(loaded.wait(5000));
    }
    QApplication::processEvents();
    return dlg;
}

}  // namespace

// The file dialogs speak the program's language: a folder's type, the dates
// and the buttons in Chinese, whatever the system's locale.
TEST(FileDialog, ShowsFoldersDatesAndButtonsInTheProgramsLocale)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    ShopFolder folder;
    auto dlg = shownDialog(folder);
    auto* view = dlg->findChild<QTreeView*>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* shown = view->model();
    const QModelIndex root = view->rootIndex();
    QStringList names;
    for (int row = 0; row < shown->rowCount(root); ++row) {
        const QString name = shown->index(row, 0, root).data().toString();
        names << name;
        const QFileInfo info(folder.dir.filePath(name));
        EXPECT_EQ(shown->index(row, 3, root).data().toString(),
                  chinese.toString(info.lastModified(), QLocale::ShortFormat));
        if (info.isDir()) {
            EXPECT_EQ(shown->index(row, 2, root).data().toString(), u"文件夹"_s);
        } else {
            EXPECT_EQ(shown->index(row, 1, root).data().toString(), chinese.formattedDataSize(info.size()));
        }
    }
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names.contains(u"备份"_s));
    // Qt's own texts through its Chinese translations.
    QStringList buttons;
    for (const QPushButton* b : dlg->findChildren<QPushButton*>()) {
        buttons << b->text();
    }
    EXPECT_TRUE(buttons.contains(u"打开(&O)"_s)) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains(u"取消"_s)) << buttons.join(u',').toStdString();
    dlg->close();
    QLocale::setDefault(QLocale::system());
}

// At the dialog's own size a file's size and date, in the program's locale,
// show whole and in view; a long name gives way instead.
TEST(FileDialog, ShowsSizesAndDatesWhole)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    ShopFolder folder;
    auto dlg = shownDialog(folder);
    auto* view = dlg->findChild<QTreeView*>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    const QModelIndex root = view->rootIndex();
    ASSERT_EQ(view->model()->rowCount(root), 2);
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        for (const int col : {1, 3}) {
            const QModelIndex cell = view->model()->index(row, col, root);
            if (cell.data().toString().isEmpty()) {
                continue;  // a folder has no size
            }
            SCOPED_TRACE(cell.data().toString().toStdString());
            EXPECT_GE(view->columnWidth(col), view->sizeHintForIndex(cell).width());
            const QRect r = view->visualRect(cell);
            EXPECT_GE(r.left(), 0);
            EXPECT_LE(r.right(), view->viewport()->width());
        }
    }
    dlg->close();
    QLocale::setDefault(QLocale::system());
}
