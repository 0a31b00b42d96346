// The text boxes of the dialogs and pages whose value a save holds to a length:
// typing stops exactly where the save would refuse, so nothing typed is lost to
// a refusal that comes after the dialog closed.
#include "core/RecordSet.h"
#include "core/TextLimits.h"
#include "documents/ui/TfrmDjCg.h"
#include "documents/ui/TfrmDjPd.h"
#include "masterdata/CategoryTypes.h"
#include "masterdata/ui/CategoryEditor.h"
#include "masterdata/ui/ListEditUi.h"
#include "masterdata/ui/TfrmBrand.h"
#include "masterdata/ui/TfrmColor.h"
#include "masterdata/ui/TfrmGoodsMdy.h"
#include "masterdata/ui/TfrmGoodsType.h"
#include "masterdata/ui/TfrmMember.h"
#include "masterdata/ui/TfrmMemberAdj.h"
#include "masterdata/ui/TfrmMemberMdy.h"
#include "masterdata/ui/TfrmMemberType.h"
#include "masterdata/ui/TfrmSellerMdy.h"
#include "masterdata/ui/TfrmSize.h"
#include "system/Params.h"
#include "system/ui/TfrmOperatorAdd.h"
#include "system/ui/TfrmOperatorPwd.h"
#include "system/ui/TfrmParams.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"

#include "support/Fixtures.h"
#include "support/ModalDriver.h"
#include "support/TestPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to LoggedInTest; both tests use its conn() to seed rows and to read the schema.
class BoxLimits : public LoggedInTest {};

// A form, made ready for typing, and the box of it that is checked.
struct BoxCase {
    // Passed to SCOPED_TRACE, so a failure names the form and box that broke.
    const char* name;
    // Called once per case, so every case gets a new form even when several cases share one
    // factory.
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QLineEdit*(QWidget*)> box;
    // Both the expected maxLength of the box and the exact number of characters it must keep after
    // overtyping.
    int limit;
};

// Returns a factory rather than a form. Each call builds a new Form, shows and activates it, and
// only then runs `ready`, so the preparing steps act on a shown form. An empty `ready` means the
// form is used as built. `ready` is captured by value, so `receipt` and `styleRow` can be called
// for many cases.
template <typename Form>
std::function<std::unique_ptr<QWidget>()> made(const std::function<void(Form&)>& ready = {})
{
    return [ready]() -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<Form>();
        showActive(form.get());
        if (ready) {
            ready(*form);
        }
        return form;
    };
}

// Looks the box up by object name. A name with no matching QLineEdit gives nullptr, which the
// ASSERT_NE in the loop reports under that case's trace.
std::function<QLineEdit*(QWidget*)> named(const char* name)
{
    return [name](QWidget* form) { return form->findChild<QLineEdit*>(QString::fromLatin1(name)); };
}

// The editor a grid opens on the current row's cell of that field.
std::function<QLineEdit*(QWidget*)> cell(const char* field)
{
    // Gives nullptr when the form has no DbGrid. Otherwise it focuses the grid and opens the
    // editor on the field's column of the dataset's current record. It then returns the first
    // visible QLineEdit in the viewport, since only a shown editor takes typing.
    return [field](QWidget* form) -> QLineEdit* {
        auto* grid = form->findChild<DbGrid*>();
        if (grid == nullptr) {
            return nullptr;
        }
        const int col = grid->columnByField(QString::fromLatin1(field))->index();
        grid->setFocus();
        // The row is recNo, so the editor opens on the row that appendRow or btnDAddClick just
        // made current, not on row 0.
        grid->setCurrentIndex(grid->gridModel()->index(grid->dataSet()->recNo(), col));
        grid->edit(grid->currentIndex());
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible()) {
                return e;
            }
        }
        return nullptr;
    };
}

// A new category under the root, as the editor's 添加 makes it.
void appendCategory(CategoryEditor& ed)
{
    // Selecting the root first makes btnAppendClick add the new category directly under it,
    // whatever node was selected before.
    ed.tv->selectNode(ed.tv->rootNode());
    ed.btnAppendClick();
}

// Each case opens its form, checks the box's maxLength, overtypes it by one key, and closes the
// form. No case may raise any prompt.
TEST_F(BoxLimits, EveryBoxStopsWhereItsSaveRefuses)
{
    TestPrompter prompter;
    // Seeds a member and the supplier S01. The receipt sets S01 as its supplier.
    conn().exec(u"insert into member (membercode, membername) values ('M1', '王五')"_s);
    conn().exec(u"insert into seller (sellerno, sellername) values ('S01', '供应商')"_s);
    // A new receipt with S01 as its supplier. Its factory is shared by the note, quick-entry and
    // single-item cases, each getting its own TfrmDjCg.
    const auto receipt = made<TfrmDjCg>([](TfrmDjCg& f) {
        f.btnAppendClick();
        f.dj.setMaster(u"sellerno"_s, u"S01"_s);
    });
    const auto styleRow = made<TfrmGoodsMdy>([](TfrmGoodsMdy& f) {
        // Mode is set before btnDAddClick so the added detail row is made in that mode. The row
        // gives the spno and barcode cells an editor.
        f.Mode = 1;
        f.btnDAddClick();
    });
    const BoxCase cases[] = {
        // The points adjustment's note, booked by the logic.
        {"积分调整 调整备注", made<TfrmMemberAdj>(),
         [](QWidget* f) { return f->findChild<QComboBox*>(u"cboMm"_s)->lineEdit(); }, TextLimit::kNote},
        // A member and a supplier, held by their columns.
        {"会员 卡号", made<TfrmMemberMdy>(), named("edtNo"), TextLimit::kCode},
        {"会员 名称", made<TfrmMemberMdy>(), named("edtName"), TextLimit::Member::kName},
        {"会员 电话", made<TfrmMemberMdy>(), named("edtPhone"), TextLimit::Member::kPhone},
        {"会员 地址", made<TfrmMemberMdy>(), named("edtAddr"), TextLimit::Member::kAddress},
        {"会员 Email", made<TfrmMemberMdy>(), named("edtEmail"), TextLimit::Member::kEmail},
        {"会员 身份证号", made<TfrmMemberMdy>(), named("edtSfz"), TextLimit::Member::kIdNumber},
        {"会员 备注", made<TfrmMemberMdy>(), named("edtMm"), TextLimit::kNote},
        {"厂商 编码", made<TfrmSellerMdy>(), named("edtNo"), TextLimit::kCode},
        {"厂商 名称", made<TfrmSellerMdy>(), named("edtName"), TextLimit::Seller::kName},
        {"厂商 拼音简码", made<TfrmSellerMdy>(), named("edtHlpcode"), TextLimit::kHelpCode},
        {"厂商 地址", made<TfrmSellerMdy>(), named("edtAddr"), TextLimit::Seller::kAddress},
        {"厂商 电话", made<TfrmSellerMdy>(), named("edtPhone"), TextLimit::Seller::kPhone},
        {"厂商 联系人", made<TfrmSellerMdy>(), named("edtPsn"), TextLimit::Seller::kContact},
        {"厂商 邮编", made<TfrmSellerMdy>(), named("edtPostno"), TextLimit::Seller::kPostCode},
        {"厂商 开户行", made<TfrmSellerMdy>(), named("edtBank"), TextLimit::Seller::kBank},
        {"厂商 银行账号", made<TfrmSellerMdy>(), named("edtAccno"), TextLimit::Seller::kAccount},
        {"厂商 税号", made<TfrmSellerMdy>(), named("edtTaxno"), TextLimit::Seller::kTaxNo},
        {"厂商 备注", made<TfrmSellerMdy>(), named("edtMm"), TextLimit::kNote},
        {"会员类型 编码", made<TfrmMemberType>([](TfrmMemberType& f) { f.appendRow(); }), named("edtNo"),
         TextLimit::kCode},
        // Codes typed into a new row of the code lists.
        {"颜色 编码", made<TfrmColor>([](TfrmColor& f) { f.appendRow(); }), cell("colorno"),
         TextLimit::kCode},
        {"品牌 编码", made<TfrmBrand>([](TfrmBrand& f) { f.appendRow(); }), cell("brandno"),
         TextLimit::kCode},
        {"尺码 编码", made<TfrmSize>([](TfrmSize& f) { f.appendRow(); }), cell("sizeno"), TextLimit::kCode},
        // Categories.
        {"类别 编码", made<TfrmGoodsType>([](TfrmGoodsType& f) { appendCategory(*f.editor); }),
         named("edtNo"), TextLimit::kCode},
        {"类别 名称", made<TfrmGoodsType>([](TfrmGoodsType& f) { appendCategory(*f.editor); }),
         named("edtName"), kCategoryNameLength},
        // A goods style: its texts and the codes of its rows.
        {"商品 款号", styleRow, named("edtModal"), TextLimit::kStyleNo},
        {"商品 名称", styleRow, named("edtName"), TextLimit::kGoodsName},
        {"商品 单位", styleRow, named("edtSpdw"), TextLimit::kUnit},
        {"商品 拼音简码", styleRow, named("edtHlpcode"), TextLimit::kHelpCode},
        {"商品 编码", styleRow, cell("spno"), TextLimit::kCode},
        {"商品 条码", styleRow, cell("barcode"), TextLimit::kCode},
        // The receipt's note and its quick entry, and the count's note.
        {"进货单 备注", receipt, named("edtMm"), TextLimit::kNote},
        {"快速录入 款号", receipt, named("edtModal"), TextLimit::kStyleNo},
        {"快速录入 名称", receipt, named("edtName"), TextLimit::kGoodsName},
        {"快速录入 单位", receipt, named("edtSpdw"), TextLimit::kUnit},
        {"快速录入 拼音简码", receipt, named("edtHlpcode"), TextLimit::kHelpCode},
        {"单品录入 编码", receipt, named("edtSpno2"), TextLimit::kCode},
        {"单品录入 条码", receipt, named("edtBarcode2"), TextLimit::kCode},
        {"单品录入 款号", receipt, named("edtModal2"), TextLimit::kStyleNo},
        {"单品录入 名称", receipt, named("edtName2"), TextLimit::kGoodsName},
        {"单品录入 单位", receipt, named("edtSpdw2"), TextLimit::kUnit},
        {"单品录入 拼音简码", receipt, named("edtHlpcode2"), TextLimit::kHelpCode},
        {"盘点单 摘要", made<TfrmDjPd>([](TfrmDjPd& f) { f.btnAppendClick(); }), named("edtMm"),
         TextLimit::kNote},
        // Operators and passwords.
        {"操作员 编码", made<TfrmOperatorAdd>(), named("edtNo"), TextLimit::kOperatorCode},
        {"操作员 名称", made<TfrmOperatorAdd>(), named("edtName"), TextLimit::kOperatorName},
        {"操作员 密码", made<TfrmOperatorAdd>(), named("edtPwd"), TextLimit::kPassword},
        {"操作员 密码确认", made<TfrmOperatorAdd>(), named("edtPwd1"), TextLimit::kPassword},
        {"修改密码 新密码", made<TfrmOperatorPwd>(), named("edtPwd"), TextLimit::kPassword},
        {"修改密码 确认", made<TfrmOperatorPwd>(), named("edtPwd1"), TextLimit::kPassword},
        // The parameters' whole numbers.
        {"参数 字号", made<TfrmParams>(), named("edtSize"), kFontSizeDigits},
        {"参数 编码宽度", made<TfrmParams>(), named("edtW1"), kCodeWidthDigits},
        {"参数 条码宽度", made<TfrmParams>(), named("edtW2"), kCodeWidthDigits},
    };
    // Each case runs on its own form, which is closed before the next one, so one case's typing
    // cannot leak into another's.
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> form = c.make();
        // Shown and activated once more after the preparing steps, so the form is the active
        // window when its box is found and focused.
        showActive(form.get());
        QLineEdit* box = c.box(form.get());
        ASSERT_NE(box, nullptr);
        // The box's own maxLength must equal the save's limit, not merely be close to it.
        EXPECT_EQ(box->maxLength(), c.limit);
        // Typed key by key, one more than the save takes: the box keeps the limit.
        box->setFocus();
        // Selecting all makes the first key replace any text the form put there. The count below
        // then starts from an empty box.
        box->selectAll();
        // Runs limit + 1 times. With a limit of 4 it sends five '8' keys, and the box must end
        // with "8888": the extra key is dropped by the box, not cut later by a save.
        for (int i = 0; i <= c.limit; ++i) {
            sendKey(box, 0, Qt::NoModifier, u"8"_s);
        }
        EXPECT_EQ(box->text(), QString(c.limit, u'8'));
        // A list's new row is given up, so closing asks nothing.
        if (auto* list = qobject_cast<TfrmListEditDialog*>(form.get())) {
            list->cancelRow();
        }
        form->close();
    }
    // Checked once over all cases: no form asked or warned anything. On failure the last prompt's
    // text is printed.
    EXPECT_TRUE(prompter.entries().isEmpty()) << prompter.last().toStdString();
}

// The limits of the boxes whose save the database alone holds are the widths
// the schema declares for their columns.
TEST_F(BoxLimits, LimitsOfTheColumnsAreTheSchemasWidths)
{
    // Each column whose length only the database enforces, paired with the TextLimit the form's
    // box uses.
    const struct {
        const char* table;
        const char* column;
        int limit;
    } columns[] = {
        {"member", "membercode", TextLimit::kCode},
        {"member", "membername", TextLimit::Member::kName},
        {"member", "phone", TextLimit::Member::kPhone},
        {"member", "addr", TextLimit::Member::kAddress},
        {"member", "email", TextLimit::Member::kEmail},
        {"member", "sfz", TextLimit::Member::kIdNumber},
        {"member", "mm", TextLimit::kNote},
        {"seller", "sellerno", TextLimit::kCode},
        {"seller", "sellername", TextLimit::Seller::kName},
        {"seller", "hlpcode", TextLimit::kHelpCode},
        {"seller", "addr", TextLimit::Seller::kAddress},
        {"seller", "phone", TextLimit::Seller::kPhone},
        {"seller", "psn", TextLimit::Seller::kContact},
        {"seller", "postno", TextLimit::Seller::kPostCode},
        {"seller", "bank", TextLimit::Seller::kBank},
        {"seller", "accno", TextLimit::Seller::kAccount},
        {"seller", "taxno", TextLimit::Seller::kTaxNo},
        {"seller", "mm", TextLimit::kNote},
        {"membertype", "typeno", TextLimit::kCode},
        {"colors", "colorno", TextLimit::kCode},
        {"brand", "brandno", TextLimit::kCode},
        {"sizes", "sizeno", TextLimit::kCode},
        {"goods", "spno", TextLimit::kCode},
        {"goods", "barcode", TextLimit::kCode},
        {"goods", "spmodal", TextLimit::kStyleNo},
        {"goods", "spname", TextLimit::kGoodsName},
        {"goods", "spdw", TextLimit::kUnit},
        {"goods", "hlpcode", TextLimit::kHelpCode},
        {"goods", "season", TextLimit::kSeason},
    };
    for (const auto& c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Reads the CREATE TABLE text stored for the table, with its name bound to :t. A table
        // that is missing gives an empty string, and the match below then fails.
        const QString sql = conn()
                                .scalar(u"select sql from sqlite_master where type = 'table' and name = :t"_s,
                                        {{u":t"_s, QString::fromLatin1(c.table)}})
                                .toString();
        // Builds a pattern such as `length\(phone\) <= (\d+)` and captures the digits. The literal
        // parentheses make the name match exactly, so "mm" cannot match inside another column's
        // check.
        const QRegularExpressionMatch m =
            QRegularExpression(u"length\\(%1\\) <= (\\d+)"_s.arg(QString::fromLatin1(c.column))).match(sql);
        // An ASSERT here returns from the whole test at the first column with no such check. Later
        // columns are not checked.
        ASSERT_TRUE(m.hasMatch());
        // The declared width, read as a whole number, must equal the limit the box enforces.
        EXPECT_EQ(m.captured(1).toInt(), c.limit);
    }
}

}  // namespace
