#include "Startup.h"

#include "core/MainDM.h"
#include "system/ui/TfrmLogin.h"
#include "widgets/Prompter.h"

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
    TfrmLogin login;
    return login.exec() == QDialog::Accepted;
}
