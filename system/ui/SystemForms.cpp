/*
 * Registers the system forms with the form registry, each under a string equal to its own class
 * name.
 */
#include "SystemForms.h"

#include "TfrmAbout.h"
#include "TfrmBackup.h"
#include "TfrmInit.h"
#include "TfrmOperator.h"
#include "TfrmOperatorPwd.h"
#include "TfrmParams.h"
#include "TfrmRestore.h"
#include "TfrmRoleList.h"
#include "widgets/FormRegistry.h"

void registerSystemForms(FormRegistry& registry)
{
    registry.add<TfrmAbout>(QStringLiteral("TfrmAbout"));
    registry.add<TfrmParams>(QStringLiteral("TfrmParams"));
    registry.add<TfrmRoleList>(QStringLiteral("TfrmRoleList"));
    registry.add<TfrmOperator>(QStringLiteral("TfrmOperator"));
    registry.add<TfrmOperatorPwd>(QStringLiteral("TfrmOperatorPwd"));
    registry.add<TfrmBackup>(QStringLiteral("TfrmBackup"));
    registry.add<TfrmRestore>(QStringLiteral("TfrmRestore"));
    registry.add<TfrmInit>(QStringLiteral("TfrmInit"));
}
