/*
 * Builds the shared number dialog and routes its keys. The constructor lays out the label, the
 * editor, up to four tagged buttons and btn5. It installs the dialog as event filter on the editor
 * and every button, so formKeyDown sees F1 to F4, Esc and Enter before the focused control does.
 * Keys reaching the dialog's own keyPressEvent go through the same formKeyDown. A confirming
 * button reports its tag to the subclass's btn1Click, which can check the value with inputValue,
 * refuseOutsideLimits and refuse.
 */
#include "NumberInputDialog.h"

#include "widgets/NumberEdit.h"
#include "widgets/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NumberInputDialog::NumberInputDialog(QWidget* parent, const QString& caption, const QString& label,
                                     const QList<ButtonDef>& buttons, bool enterConfirms,
                                     std::optional<NumberKind> kind)
    : TfrmModalBase(parent), m_enterConfirms(enterConfirms), m_kind(kind)
{
    setWindowTitle(caption);

    Label1 = new QLabel(label, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    // The minus sign is allowed so that a negative entry reaches the range check
    // and its message; a rate takes four decimals like a quantity.
    setNumberInput(edtInput, m_kind.value_or(NumberKind::Quantity));
    edtInput->setText(QStringLiteral("0"));
    edtInput->setMinimumWidth(180);
    QFont big = edtInput->font();
    big.setPixelSize(20);
    edtInput->setFont(big);

    QPushButton** fields[] = {&btn1, &btn2, &btn3, &btn4};
    QList<QPushButton*> order;
    // Only the first four definitions become buttons and any further ones are dropped. A shorter
    // list leaves the remaining btn fields null.
    for (int i = 0; i < buttons.size() && i < 4; ++i) {
        auto* b = new QPushButton(buttons[i].caption, this);
        b->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        b->setAutoDefault(false);
        b->setMinimumHeight(32);
        const int tag = buttons[i].tag;
        // Every confirming button calls btn1Click with its own tag, so the subclass tells the
        // buttons apart by the tag.
        connect(b, &QPushButton::clicked, this, [this, tag] { btn1Click(tag); });
        *fields[i] = b;
        m_tagged.append({tag, b});
        order.append(b);
    }
    btn5 = new QPushButton(QStringLiteral("关闭ESC"), this);
    btn5->setObjectName(QStringLiteral("btn5"));
    btn5->setAutoDefault(false);
    btn5->setMinimumHeight(32);
    connect(btn5, &QPushButton::clicked, this, &QDialog::reject);
    order.append(btn5);
    if (m_enterConfirms) {
        btn1->setDefault(true);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(edtInput, 1);
    auto* grid = new QGridLayout;
    // Two buttons a row; the cancel button closes the last row on its own.
    for (int i = 0; i < order.size(); ++i) {
        // With two confirming buttons, order is btn1, btn2, btn5, and they land at (0,0), (0,1)
        // and (1,0).
        grid->addWidget(order[i], i / 2, i % 2);
    }
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 16);
    lay->setSpacing(12);
    lay->addLayout(top);
    lay->addLayout(grid);

    // The editor first, then the buttons in order.
    QWidget* prev = edtInput;
    for (QPushButton* b : order) {
        setTabOrder(prev, b);
        prev = b;
    }
    // These filters let the dialog take its keys before the focused control uses them, for example
    // Enter in the line edit.
    edtInput->installEventFilter(this);
    for (QPushButton* b : order) {
        b->installEventFilter(this);
    }
    edtInput->setFocus();
}

std::optional<double> NumberInputDialog::inputValue() const
{
    bool ok = false;
    const double v = edtInput->text().trimmed().toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return v;
}

bool NumberInputDialog::refuseOutsideLimits(double v)
{
    // Without a kind (a rate) nothing is refused here. Otherwise the shared limit check gets the
    // editor, the kind, the value and the label text.
    return m_kind && ::refuseOutsideLimits(edtInput, *m_kind, v, Label1->text());
}

void NumberInputDialog::refuse(const QString& text)
{
    prompter().message(MsgIcon::Information, QStringLiteral("提示"), text);
    edtInput->setFocus();
    edtInput->selectAll();
}

QPushButton* NumberInputDialog::buttonOfTag(int tag) const
{
    for (const auto& [t, b] : m_tagged) {
        if (t == tag) {
            return b;
        }
    }
    return nullptr;
}

bool NumberInputDialog::formKeyDown(QKeyEvent* ev)
{
    const int key = ev->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        // F1 maps to tag 1 and F4 to tag 4, so F3 presses the button tagged 3 wherever it sits. An
        // F-key with no such tag is left unhandled.
        if (QPushButton* b = buttonOfTag(key - Qt::Key_F1 + 1)) {
            b->click();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape) {
        btn5->click();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* fw = focusWidget();
        // A focused button is pressed. Otherwise Enter either confirms through btn1 or moves the
        // focus to the next control, and it is consumed in every case.
        if (auto* b = qobject_cast<QPushButton*>(fw)) {
            b->click();
        } else if (m_enterConfirms) {
            btn1->click();
        } else {
            focusNextChild();
        }
        return true;
    }
    return false;
}

bool NumberInputDialog::eventFilter(QObject* obj, QEvent* ev)
{
    // Only key presses on widgets inside this dialog are intercepted; anything else goes to the
    // base filter.
    if (ev->type() == QEvent::KeyPress && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->window() == this) {
        if (formKeyDown(static_cast<QKeyEvent*>(ev))) {
            return true;
        }
    }
    return TfrmModalBase::eventFilter(obj, ev);
}

void NumberInputDialog::keyPressEvent(QKeyEvent* ev)
{
    if (formKeyDown(ev)) {
        ev->accept();
        return;
    }
    TfrmModalBase::keyPressEvent(ev);
}

void NumberInputDialog::showEvent(QShowEvent* ev)
{
    TfrmModalBase::showEvent(ev);
    // Typing replaces the preset 0.
    edtInput->setFocus();
    edtInput->selectAll();
}
