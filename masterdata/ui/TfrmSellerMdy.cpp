/*
 * Builds the supplier detail dialog from the kFields table, where each entry gives an editor's
 * object name, label, record field and length limit. The constructor, WriteFields and the tab
 * order all walk the fields in the table's order. The category is a PickEdit that opens
 * TfrmSelSellerType; the other fields are plain line edits. Checking the input, writing it into a
 * record set and clearing it are the TfrmMdyBase hooks overridden here.
 */
#include "TfrmSellerMdy.h"

#include "TfrmSelSellerType.h"

#include "core/DbProc.h"
#include "core/MainDM.h"
#include "core/RecordSet.h"
#include "core/TextLimits.h"
#include "widgets/PickEdit.h"
#include "widgets/Prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct FieldDef {
    const char* name;
    const char* label;
    const char* field;
    int maxLength;  // where the supplier's column would refuse the text (0: a picked code)
};

// In the order of the form, with the labels as the shop knows them.
const FieldDef kFields[] = {
    {"edtNo", "厂商编码", "sellerno", TextLimit::kCode},
    {"edtName", "厂商名称", "sellername", TextLimit::Seller::kName},
    {"edtHlpcode", "拼音简码", "hlpcode", TextLimit::kHelpCode},
    {"edtType", "厂商类别", "typeno", 0},
    {"edtAddr", "地    址", "addr", TextLimit::Seller::kAddress},
    {"edtPhone", "电    话", "phone", TextLimit::Seller::kPhone},
    {"edtPsn", "联系人", "psn", TextLimit::Seller::kContact},
    {"edtPostno", "邮    编", "postno", TextLimit::Seller::kPostCode},
    {"edtBank", "开 户 行", "bank", TextLimit::Seller::kBank},
    {"edtAccno", "银行账号", "accno", TextLimit::Seller::kAccount},
    {"edtTaxno", "税    号", "taxno", TextLimit::Seller::kTaxNo},
    {"edtMm", "备    注", "mm", TextLimit::kNote},
};

}  // namespace

TfrmSellerMdy::TfrmSellerMdy(QWidget* parent) : TfrmMdyBase(parent)
{
    setObjectName(QStringLiteral("frmSellerMdy"));
    setWindowTitle(QStringLiteral("厂商详情"));
    auto* grid = new QGridLayout;
    // This array runs parallel to kFields, and the null at index 3 marks the category entry, which
    // becomes the PickEdit instead of a line edit. Any change to kFields must keep the two arrays
    // in step.
    QLineEdit** edits[] = {&edtNo, &edtName, &edtHlpcode, nullptr, &edtAddr, &edtPhone,
                           &edtPsn, &edtPostno, &edtBank, &edtAccno, &edtTaxno, &edtMm};
    int i = 0;
    for (const FieldDef& f : kFields) {
        QLineEdit* e = nullptr;
        if (edits[i] == nullptr) {
            edtType = makeTypeEdit<TfrmSelSellerType>();
            edtType->setClearKeys(true);
            e = edtType;
        } else {
            e = new QLineEdit(this);
            e->setMaxLength(f.maxLength);
            *edits[i] = e;
        }
        e->setObjectName(QString::fromLatin1(f.name));
        e->setMinimumWidth(200);
        // Two columns of label and field.
        const int row = i / 2;
        // The entries fill six rows of two label-and-field pairs. For example, i = 3 (the
        // category) lands on row 1, with its label in column 2 and its field in column 3.
        const int col = (i % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), this), row, col);
        grid->addWidget(e, row, col + 1);
        ++i;
    }
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addWidget(makeButtons());
    // Enter walks the fields in their order, then the buttons.
    const QList<QWidget*> order{edtNo, edtName, edtHlpcode, edtType, edtAddr, edtPhone, edtPsn,
                                edtPostno, edtBank, edtAccno, edtTaxno, edtMm, btnSave, btnClose};
    for (int k = 1; k < order.size(); ++k) {
        setTabOrder(order[k - 1], order[k]);
    }
    edtNo->setFocus();
}

bool TfrmSellerMdy::CheckInput()
{
    // Code, name and category must be non-empty, and the code must be unused in the seller table.
    // A name that already exists only asks whether to save anyway.
    return checkCodeNameType(edtNo, edtName, edtType,
                             {QStringLiteral("厂商编码不能为空"), QStringLiteral("厂商名称不能为空"), QStringLiteral("厂商类别不能为空"),
                              QStringLiteral("seller"), QStringLiteral("sellerno"), QStringLiteral("厂商编码已存在，不能重复"), &SellerNameExists,
                              QStringLiteral("相同名称的厂商已存在，继续保存吗？")});
}

void TfrmSellerMdy::WriteFields(RecordSet& rs)
{
    const QList<QLineEdit*> edits{edtNo, edtName, edtHlpcode, edtType, edtAddr, edtPhone,
                                  edtPsn, edtPostno, edtBank, edtAccno, edtTaxno, edtMm};
    int i = 0;
    for (const FieldDef& f : kFields) {
        const QString field = QString::fromLatin1(f.field);
        // The indexes again match kFields; the category writes the picked code rather than the
        // shown text.
        rs.setValue(field, edits[i] == edtType ? edtType->code() : edits[i]->text());
        ++i;
    }
}

void TfrmSellerMdy::ClearInput()
{
    // The category editor is not in this list, so clearing keeps the picked category for the next
    // entry.
    for (QLineEdit* e : {edtNo, edtName, edtHlpcode, edtAddr, edtPhone, edtPsn, edtPostno, edtBank, edtAccno,
                         edtTaxno, edtMm}) {
        e->clear();
    }
    edtNo->setFocus();
}
