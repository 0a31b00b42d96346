#include "Startup.h"

#include "core/MainDM.h"
#include "system/BackupRestore.h"
#include "system/ui/TfrmLogin.h"
#include "widgets/Prompter.h"

#include <QFileInfo>

QLocale ProgramLocale(const QLocale& system)
{
    if (system.language() == QLocale::Chinese) {
        return system;
    }
    return QLocale(QLocale::Chinese, QLocale::China);
}

bool DataModuleCreate(TdmMain& dm)
{
    // A failed connection has been reported by the data module.
    if (!dm.ConnectDatabase()) {
        return false;
    }
    // What a backup or restore killed part-way left beside the database.
    RemoveAbandonedArchiveWork(QFileInfo(dm.conn.path()).absolutePath());
    TfrmLogin login;
    return login.exec() == QDialog::Accepted;
}
