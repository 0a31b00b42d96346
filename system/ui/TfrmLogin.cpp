/*
 * Logs an operator in. Leaving the code field looks the operator up and keeps the code, name and
 * stored password. OK then checks that a code was found and that the typed password matches the
 * stored one, and sets OperNo and OperName before accepting. The window is frameless, so it paints
 * its own gradient and border, and mouse presses on it move or size it.
 */
#include "TfrmLogin.h"

#include "core/MainDM.h"
#include "core/Password.h"
#include "core/TextLimits.h"
#include "system/Login.h"
#include "widgets/Prompter.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(420, 260);

    auto* title = new QLabel(QStringLiteral("系统登陆"), this);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(TextLimit::kOperatorCode);
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setMaxLength(TextLimit::kPassword);
    edtPwd->setEchoMode(QLineEdit::Password);
    // Every typed character shows as "*", whatever the style's own mark.
    edtPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    // The name field only shows the name of the operator looked up, and Tab skips it.
    edtName->setFocusPolicy(Qt::NoFocus);
    btnOk = new QPushButton(QStringLiteral("登 录"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取 消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    lblHint = new QLabel(QStringLiteral("默认编码 001，密码空"), this);
    lblHint->setStyleSheet(QStringLiteral("color: navy;"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员编码："), this), 0, 0, Qt::AlignRight);
    grid->addWidget(edtCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0, Qt::AlignRight);
    grid->addWidget(edtPwd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("姓名："), this), 2, 0, Qt::AlignRight);
    grid->addWidget(edtName, 2, 1);
    grid->addWidget(lblHint, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(40, 20, 40, 20);
    lay->addWidget(title);
    lay->addLayout(grid);
    lay->addLayout(buttons);

    setTabOrder(edtCode, edtPwd);
    setTabOrder(edtPwd, btnOk);
    setTabOrder(btnOk, btnCancel);

    // The filter lets focus leaving the code field trigger the lookup. Tab, Enter and a mouse
    // press on another control all reach it.
    edtCode->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtCode->setFocus();
}

bool TfrmLogin::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == edtCode && ev->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(ev);
        // A focus loss to a popup or another window is not leaving the field.
        if (fe->reason() != Qt::PopupFocusReason && fe->reason() != Qt::ActiveWindowFocusReason) {
            edtCodeExit();
        }
    }
    // The event is passed on, so the field still handles its own focus loss.
    return QDialog::eventFilter(obj, ev);
}

void TfrmLogin::edtCodeExit()
{
    const QString code = edtCode->text();
    // An empty field returns without changing the operator already found.
    if (code.isEmpty()) {
        return;
    }
    const auto row = FindOperator(dmMain->conn, code);
    if (!row) {
        // An unknown code clears the kept code, the password and both fields, so OK refuses until
        // a valid code is entered. Focus goes back to the code field.
        FCode.clear();
        FPwd.clear();
        edtCode->clear();
        edtName->clear();
        prompter().message(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("编码不存在！"));
        edtCode->setFocus();
        return;
    }
    FCode = code;
    FName = row->opername;
    FPwd = row->pwd;
}

void TfrmLogin::btnOkClick()
{
    // FCode is set only by a successful lookup, so this also covers text typed into the code field
    // but never looked up.
    if (FCode.isEmpty()) {
        prompter().message(MsgIcon::Error, QStringLiteral("提示"), QStringLiteral("请输入操作员编码"));
        edtCode->setFocus();
        return;
    }
    // The typed text is checked against the stored password of the looked-up operator, not against
    // the current contents of the code field.
    if (!Password::verify(FPwd, edtPwd->text())) {
        prompter().message(MsgIcon::Error, QStringLiteral("提示"), QStringLiteral("密码不正确"));
        return;
    }
    OperNo = FCode;
    OperName = FName;
    accept();
}

void TfrmLogin::keyPressEvent(QKeyEvent* ev)
{
    // Enter moves on to the next control wherever the focus is (leaving the
    // code field looks the operator up); a button is pressed with Space.
    if (ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) {
        focusNextChild();
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void TfrmLogin::mousePressEvent(QMouseEvent* ev)
{
    // The whole window is its picture: pressing it drags the borderless window,
    // near the left, right or top edge it sizes instead.
    QWindow* w = windowHandle();
    if (w != nullptr) {
        const QPointF p = ev->position();
        // The sizes zones are 5 pixels at each side and 3 at the top. In a 420-wide window, x 417
        // sizes from the top-right corner and x 200, y 2 sizes from the top edge. There is no zone
        // at the bottom.
        if (p.x() <= 5) {
            w->startSystemResize(Qt::TopEdge | Qt::LeftEdge);
        } else if (p.x() >= width() - 5) {
            w->startSystemResize(Qt::TopEdge | Qt::RightEdge);
        } else if (p.y() <= 3) {
            w->startSystemResize(Qt::TopEdge);
        } else {
            // Without a native window handle, which exists only once the window is shown, the
            // press does nothing beyond the default.
            w->startSystemMove();
        }
    }
    QDialog::mousePressEvent(ev);
}

void TfrmLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xdc, 0xe9, 0xf7));
    g.setColorAt(1, QColor(0xa9, 0xc6, 0xea));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x5a, 0x7f, 0xb0));
    // The rectangle is shrunk by one pixel so that the right and bottom border lines fall inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
