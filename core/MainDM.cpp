#include "MainDM.h"

#include "AppPaths.h"

TdmMain* dmMain = nullptr;
QString OperNo;
QString OperName;

TdmMain::TdmMain()
{
    dmMain = this;
}

TdmMain::~TdmMain()
{
    qryExec.reset();
    qryExec2.reset();
    qryExec3.reset();
    conn.close();
    if (dmMain == this) {
        dmMain = nullptr;
    }
}

bool TdmMain::ConnectDatabase()
{
    return ConnectDatabase(AppPaths::databasePath());
}

bool TdmMain::ConnectDatabase(const QString& path)
{
    qryExec.reset();
    qryExec2.reset();
    qryExec3.reset();
    conn.close();
    try {
        conn.open(path);
    } catch (const std::exception& e) {
        m_lastError = errorText(e);
        return false;
    }
    qryExec = std::make_unique<Query>(conn);
    qryExec2 = std::make_unique<Query>(conn);
    qryExec3 = std::make_unique<Query>(conn);
    m_lastError.clear();
    return true;
}
