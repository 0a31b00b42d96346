/*
 * Restores the database from a chosen .bak file after a confirmation, showing progress on
 * ProgressBar1. The notes, progress group and buttons come from ArchiveDialog helpers.
 * RestoreDatabase returns the path where the replaced data was kept, and success reports that
 * path. An ArchiveError carries a reason and may also carry such a path, while any other
 * std::exception reports only its text.
 */
#include "TfrmRestore.h"

#include "ArchiveDialog.h"
#include "core/Clock.h"
#include "core/MainDM.h"
#include "widgets/Prompter.h"
#include "widgets/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRestore::TfrmRestore(QWidget* parent) : TfrmModalBase(parent)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto* tip = new QGroupBox(QStringLiteral("提示"), this);
    auto* tipLay = new QVBoxLayout(tip);
    tipLay->addWidget(ArchiveDialog::notesPanel(
        tip, {QStringLiteral("恢复数据之前要慎重！"), QStringLiteral("恢复数据后，系统当前的数据将被取代"),
              QStringLiteral("恢复数据时，应选择最后一次生成的最新备份文件")}));
    QWidget* progress = ArchiveDialog::progressGroup(this, QStringLiteral("恢复进度"), &ProgressBar1);

    btnRestore = ArchiveDialog::button(this, QStringLiteral("恢复(&R)"), QStringLiteral("btnRestore"));
    btnRestore->setDefault(true);
    btnCancel = ArchiveDialog::button(this, QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"));
    connect(btnRestore, &QPushButton::clicked, this, &TfrmRestore::btnRestoreClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestore);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tip);
    lay->addWidget(progress);
    lay->addLayout(buttons);
    resize(480, 300);
}

void TfrmRestore::btnRestoreClick()
{
    const QString chosen =
        fileChooser().openFileName(this, QStringLiteral("打开"), QString(), QStringLiteral("备份文件 (*.bak)"));
    // An empty result from the chooser stops here without a message.
    if (chosen.isEmpty()) {
        return;
    }
    const QFileInfo fi(chosen);
    if (!fi.isFile()) {
        ShowError(QStringLiteral("文件不存在"));
        return;
    }
    // The native-separator form is used only in the message; RestoreDatabase receives the absolute
    // path in Qt's form.
    const QString path = QDir::toNativeSeparators(fi.absoluteFilePath());
    // The path is set between '\r' characters, the line separator these messages use throughout.
    if (!AskYesNo(QStringLiteral("确认要把文件") + QLatin1Char('\r') + path + QLatin1Char('\r') +
                  QStringLiteral("恢复到系统中吗？"))) {
        return;
    }
    // Resetting the bar lets a second restore in the same dialog start from zero.
    ProgressBar1->setValue(0);
    QString kept;
    try {
        kept = RestoreDatabase(dmMain->conn, fi.absoluteFilePath(), Clock::now(),
                               ArchiveDialog::progressTo(ProgressBar1));
    } catch (const ArchiveError& e) {
        QString text = QStringLiteral("恢复失败(") + e.reason() + QLatin1Char(')');
        // A failed restore may already have moved the old data aside, so its path is added only
        // when keptCopy is non-empty.
        if (!e.keptCopy().isEmpty()) {
            text += QLatin1Char('\r') + QStringLiteral("原来的数据已保存为：") + QLatin1Char('\r') +
                    QDir::toNativeSeparators(e.keptCopy());
        }
        ShowError(text);
        return;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("恢复失败(") + errorText(e) + QLatin1Char(')'));
        return;
    }
    ShowInfo(QStringLiteral("恢复完毕") + QLatin1Char('\r') + QStringLiteral("原来的数据已保存为：") + QLatin1Char('\r') +
             QDir::toNativeSeparators(kept));
}
