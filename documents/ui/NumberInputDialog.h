#pragma once

#include "core/NumberLimits.h"
#include "widgets/ModalBase.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// What the small number dialogs of the sale screen share: a label, a number
// editor with up to four decimals and a row of buttons btn1.. with their tags,
// and btn5 that cancels. The dialog sees the keys before its controls: F1 to F4
// press the buttons of those tags, Esc presses btn5, Enter moves from the editor
// to the first button (or confirms at once when enterConfirms), and Enter on a
// focused button presses it. A confirming button calls btn1Click with its tag.
class NumberInputDialog : public TfrmModalBase {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    QLineEdit* edtInput = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn4 = nullptr;
    QPushButton* btn5 = nullptr;

    // The editor's number; nothing when the operator emptied it (or left only a
    // sign or a point).
    std::optional<double> inputValue() const;

protected:
    struct ButtonDef {
        int tag;
        QString caption;
    };
    // buttons: btn1 onwards, in order; btn5 "关闭ESC" is added after them.
    // kind: the limits the number is held to; nothing for a number that is not
    // an amount or a quantity (a discount rate), which gets four decimals.
    NumberInputDialog(QWidget* parent, const QString& caption, const QString& label,
                      const QList<ButtonDef>& buttons, bool enterConfirms,
                      std::optional<NumberKind> kind);

    // The shared click handler of the confirming buttons.
    virtual void btn1Click(int tag) = 0;
    // Shows a refusal and puts the focus back into the editor; the dialog stays open.
    void refuse(const QString& text);
    // Refuses a value outside the dialog's limits (see the constructor's kind);
    // true when refused.
    bool refuseOutsideLimits(double v);

    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    bool formKeyDown(QKeyEvent* ev);
    QPushButton* buttonOfTag(int tag) const;

    bool m_enterConfirms;
    std::optional<NumberKind> m_kind;
    QList<QPair<int, QPushButton*>> m_tagged;
};
