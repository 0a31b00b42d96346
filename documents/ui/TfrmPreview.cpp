#include "TfrmPreview.h"

#include "TicketPrint.h"
#include "widgets/ShopApplication.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmPreview::TfrmPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(400, 480);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    // Receipt lines are laid out to the printer's width; wrapping them here would
    // show a receipt the printer never prints.
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    QPalette pal = RichEdit1->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    RichEdit1->setPalette(pal);

    btnOk = new QPushButton(QStringLiteral("打印(Enter)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 8);
    lay->addWidget(RichEdit1, 1);
    lay->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmPreview::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    btnOk->setFocus();
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::setPrinter(std::unique_ptr<QPrinter> printer, const QFont& font)
{
    FPrinter = std::move(printer);
    FFont = font;
    RichEdit1->setFont(font);
    RichEdit1->document()->setDefaultFont(font);
}

void TfrmPreview::setLines(const QStringList& lines, int W)
{
    RichEdit1->setPlainText(TicketText(lines));
    // Wide enough for W characters of the receipt face, plus room for the frame
    // and a scroll bar.
    const QFontMetrics fm(RichEdit1->font());
    resize(fm.horizontalAdvance(QLatin1Char('a')) * W + 100, height());
}

QStringList TfrmPreview::lines() const
{
    return RichEdit1->toPlainText().split(QLatin1Char('\n'));
}

void TfrmPreview::btnOkClick()
{
    if (FPrinter) {
        try {
            PrintTicketLines(*FPrinter, lines(), FFont);
        } catch (const std::exception& e) {
            // Nobody above a button's click can catch it; show it as the
            // application-wide handler would and leave the preview open.
            HandleUncaughtError(e);
            return;
        }
    }
    accept();
}

void TfrmPreview::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    if (QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}
