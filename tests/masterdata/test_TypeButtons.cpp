// The type buttons of the member and supplier pages open forms that have
// navigation items of their own; they ask for those items' rights.
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberType.h"
#include "masterdata/ui/TfrmSeller.h"
#include "masterdata/ui/TfrmSellerType.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

class TypeButtonsTest : public LoggedInTest {};

TEST_F(TypeButtonsTest, TypeButtonAsksForTheTypesNavigationRight)
{
    TestPrompter prompts;
    enum Page { Members, Sellers };
    struct Case {
        Page page;
        const char* operno;
        const char* granted;  // menu ids in rolelist
        bool enabled;
    };
    // 1008 会员档案, 1009 会员类型, 1006 厂商档案, 1007 厂商类别.
    const Case cases[] = {
        {Members, "001", "", true},       // needs no rights
        {Members, "002", "1008", false},  // the page but not the types
        {Members, "003", "1008,1009", true},
        {Members, "004", "1008,1007", false},  // the suppliers' types are another item
        {Sellers, "001", "", true},
        {Sellers, "002", "1006", false},
        {Sellers, "005", "1006,1007", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page == Members ? "members " : "sellers ") + c.operno + " " + c.granted);
        const QString operno = QString::fromLatin1(c.operno);
        loginAs(operno, QStringLiteral("操作员") + operno);
        for (const QString& id : QString::fromLatin1(c.granted).split(u',', Qt::SkipEmptyParts)) {
            conn().exec(QStringLiteral("insert or ignore into rolelist (operno, menuid) values (:no, :id)"),
                        {{QStringLiteral(":no"), operno}, {QStringLiteral(":id"), id.toInt()}});
        }
        std::unique_ptr<QWidget> page;
        QPushButton* btnType = nullptr;
        if (c.page == Members) {
            auto* f = new TfrmMember;
            btnType = f->btnType;
            page.reset(f);
        } else {
            auto* f = new TfrmSeller;
            btnType = f->btnType;
            page.reset(f);
        }
        EXPECT_EQ(btnType->text(), QStringLiteral("类别设置"));
        EXPECT_EQ(btnType->isEnabled(), c.enabled);

        // Whatever modal window the click opens is noted and closed.
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(w->metaObject()->className());
                w->close();
            }
        });
        btnType->click();
        QApplication::processEvents();
        const QString expected = !c.enabled ? QString() : c.page == Members ? QStringLiteral("TfrmMemberType")
                                                                             : QStringLiteral("TfrmSellerType");
        EXPECT_EQ(opened, expected);
    }
    EXPECT_TRUE(prompts.entries().isEmpty());
}

}  // namespace
