#include "MainDM.h"

#include "AppPaths.h"
#include "DbSetup.h"

TdmMain* dmMain = nullptr;
QString OperNo;
QString OperName;

namespace {
FailureReporter& failureReporter()
{
    static FailureReporter reporter;
    return reporter;
}
}  // namespace

void setFailureReporter(FailureReporter reporter)
{
    failureReporter() = std::move(reporter);
}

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
        // Reported here, so every caller (start-up, a reconnect after a restore)
        // tells the user the same way.
        if (failureReporter()) {
            failureReporter()(QStringLiteral("提示"),
                              QStringLiteral("连接数据库库失败(") + m_lastError + QStringLiteral(")"));
        }
        return false;
    }
    try {
        // A database from before the month-end kept its positions gets their
        // tables and triggers. Should that fail (a file that cannot be written),
        // the month-end and the reports sum every line as before.
        DbSetup::ensureSchemaAdditions(conn);
    } catch (const std::exception&) {
    }
    qryExec = std::make_unique<Query>(conn);
    qryExec2 = std::make_unique<Query>(conn);
    qryExec3 = std::make_unique<Query>(conn);
    m_lastError.clear();
    return true;
}
