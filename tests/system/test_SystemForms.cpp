#include "system/ui/SystemForms.h"
#include "widgets/FormRegistry.h"

#include <gtest/gtest.h>

// The navigation opens system forms by the class names stored in menus; the
// operator-creation dialog is opened only by the operator list.
TEST(SystemForms, NavigationClassesAreRegistered)
{
    FormRegistry registry;
    registerSystemForms(registry);
    for (const char* name : {"TfrmParams", "TfrmOperator", "TfrmRoleList", "TfrmOperatorPwd", "TfrmBackup",
                             "TfrmRestore", "TfrmInit"}) {
        EXPECT_TRUE(registry.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(registry.contains(QStringLiteral("TfrmOperatorAdd")));
}
