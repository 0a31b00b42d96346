#include "widgets/Seams.h"

#include "support/ModalDriver.h"

#include <QAbstractItemView>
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

using namespace Qt::StringLiterals;

// The file dialogs speak the program's language: a folder's type, the dates
// and the buttons in Chinese, whatever the system's locale.
TEST(FileDialog, ShowsFoldersDatesAndButtonsInTheProgramsLocale)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"备份"_s));
    QFile f(dir.filePath(u"jxc_ls_20141212_101010.bak"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    f.close();

    auto dlg = newFileDialog(nullptr, u"打开"_s, dir.path(), u"备份文件 (*.bak)"_s);
    dlg->setViewMode(QFileDialog::Detail);
    auto* files = dlg->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    showActive(dlg.get());
    if (loaded.isEmpty()) {
        ASSERT_TRUE(loaded.wait(5000));
    }
    auto* view = dlg->findChild<QTreeView*>(u"treeView"_s);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* shown = view->model();
    const QModelIndex root = view->rootIndex();
    QStringList names;
    for (int row = 0; row < shown->rowCount(root); ++row) {
        const QString name = shown->index(row, 0, root).data().toString();
        names << name;
        const QFileInfo info(dir.filePath(name));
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
