#include "documents/SaleRights.h"

#include "support/Fixtures.h"

namespace {

// The member function of the sale screen, as its buttons are built for each operator.
TEST_F(DbTest, FuncRightFollowsTheScreensButtons)
{
    conn().exec(
        QStringLiteral("insert into rolelist2 (operno, menuid, funcid) values "
                       "('002', 1102, 2), ('003', 1102, 1), ('004', 1103, 2)"));
    struct Case {
        const char* operno;
        const char* funccode;
        bool hidden;  // the VIP row's flag is not 0
        bool right;
    };
    const Case cases[] = {
        {"001", "VIP", false, true},                                // the first operator has every function
        {"002", "VIP", false, true},                                // granted
        {"003", "VIP", false, false},                               // granted another function only
        {"004", "VIP", false, false},                               // granted on another menu
        {"005", "VIP", false, false},                               // nothing granted
        {"002", "vip", false, false},                               // function codes compare exactly
        {"003", "SAVE", false, true}, {"001", "VIP", true, false},  // a hidden function is nobody's
        {"002", "VIP", true, false},
    };
    for (const Case& c : cases) {
        conn().exec(QStringLiteral("update menus2 set flag = :f where menuid = 1102 and funccode = 'VIP'"),
                    {{QStringLiteral(":f"), c.hidden ? 1 : 0}});
        EXPECT_EQ(
            HasFuncRight(conn(), QString::fromLatin1(c.operno), kSaleMenuId, QString::fromLatin1(c.funccode)),
            c.right)
            << c.operno << " " << c.funccode << " hidden " << c.hidden;
    }
}

}  // namespace
