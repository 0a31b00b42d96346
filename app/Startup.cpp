#include "Startup.h"

#include "core/MainDM.h"
#include "system/ui/TfrmLogin.h"
#include "widgets/Prompter.h"

bool DataModuleCreate(TdmMain& dm)
{
    if (!dm.ConnectDatabase()) {
        prompter().message(MsgIcon::Error, QStringLiteral("提示"),
                           QStringLiteral("连接数据库库失败(") + dm.lastError() + QStringLiteral(")"));
        return false;
    }
    TfrmLogin login;
    return login.exec() == QDialog::Accepted;
}
