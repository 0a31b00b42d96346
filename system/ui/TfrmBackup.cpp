/*
 * Backs the database up from a modal dialog. The target folder is remembered under [Backup] BkDir,
 * and the archive name comes from the current time. The folder is checked first, and then the
 * backup runs in the GUI thread while the progress bar repaints. A backup the restore would not
 * accept proceeds only if the operator confirms it. An abort resets the bar quietly, while other
 * failures show their error text.
 */
#include "TfrmBackup.h"

#include "ArchiveDialog.h"
#include "core/Clock.h"
#include "core/DbError.h"
#include "core/MainDM.h"
#include "core/MyFun.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("Backup");
const QString kKey = QStringLiteral("BkDir");
const QString kChooseDir = QStringLiteral("请选择备份文件存放的目录");
}  // namespace

TfrmBackup::TfrmBackup(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("数据备份"));

    auto* tip = new QGroupBox(QStringLiteral("提示"), this);
    edtDir = new PickEdit(tip);
    edtDir->setObjectName(QStringLiteral("edtDir"));
    edtDir->onPick = [this] { edtDirPick(); };
    auto* dirRow = new QHBoxLayout(tip);
    dirRow->addWidget(new QLabel(QStringLiteral("备份至->"), tip));
    dirRow->addWidget(edtDir, 1);

    QWidget* progress = ArchiveDialog::progressGroup(this, QStringLiteral("备份进度"), &ProgressBar1);
    QWidget* notes = ArchiveDialog::notesPanel(
        this, {QStringLiteral("为安全起见，建议每天备份数据！"),
               QStringLiteral("备份文件的后缀为 .bak，压缩格式，支持winzip，winrar解压"),
               QStringLiteral("备份文件名份格式为：jxc_ls_yyyyMMdd_HHmmss.bak。")});

    btnBackup = ArchiveDialog::button(this, QStringLiteral("备份(&B)"), QStringLiteral("btnBackup"));
    btnBackup->setDefault(true);
    btnCancel = ArchiveDialog::button(this, QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"));
    connect(btnBackup, &QPushButton::clicked, this, &TfrmBackup::btnBackupClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnBackup);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tip);
    lay->addWidget(progress);
    lay->addWidget(notes);
    lay->addLayout(buttons);
    resize(480, 330);

    // With no folder remembered yet, the home folder with a trailing "/" is shown.
    edtDir->setText(ReadIniStr(kSection, kKey, QDir::homePath() + QLatin1Char('/')));
}

void TfrmBackup::edtDirPick()
{
    QString dir = fileChooser().existingDirectory(this, kChooseDir, edtDir->text());
    // An empty result means the chooser was cancelled, so the current folder is kept.
    if (dir.isEmpty()) {
        return;
    }
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    edtDir->setText(dir);
    edtDir->setCursorPosition(static_cast<int>(dir.size()));
    // Only a folder picked here is remembered. Text typed into the box is used for this backup but
    // not written to the ini.
    WriteIniStr(kSection, kKey, dir);
}

void TfrmBackup::btnBackupClick()
{
    const QString dir = edtDir->text();
    if (dir.isEmpty()) {
        ShowError(kChooseDir);
        return;
    }
    if (!QFileInfo(dir).isDir()) {
        ShowError(QStringLiteral("目录不正确"));
        return;
    }
    // The archive goes into the folder, whether or not its text ends with a
    // separator.
    const QString path = QDir(dir).absoluteFilePath(BackupFileName(Clock::now()));
    // The bar restarts at 0 for each attempt, so a previous run's value does not linger.
    ProgressBar1->setValue(0);
    // A backup the restore would not take is made only when the operator says so.
    const UnrestorableBackup goOn = [](const QString& reason) {
        return AskNoYes(ArchiveText::unrestorable(reason) + QStringLiteral("。") + QLatin1Char('\r') +
                        QStringLiteral("仍要备份吗？"));
    };
    try {
        BackupDatabase(dmMain->conn, path, ArchiveDialog::progressTo(ProgressBar1), kBackupMemoryLimit, goOn);
    } catch (const Aborted&) {
        // An abort is not reported as an error. The bar is reset and the dialog stays open.
        ProgressBar1->setValue(0);
        return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("备份失败(") + errorText(e) + QLatin1Char(')'));
        return;
    }
    // The path is shown with the platform's separators.
    ShowInfo(QStringLiteral("备份成功，文件名为：") + QLatin1Char('\r') + QDir::toNativeSeparators(path));
}
