#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Enter anywhere on a form moves the focus to the form's next control, as Tab
// does, and the form sees the key before its focused control. Enter in an empty
// pick field that opens its picker on Enter is left to the field. Made once per
// form, as the form's child.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    explicit EnterMovesFocus(QWidget* form);
    ~EnterMovesFocus() override;

    // The control after `from` in the tab order that can take the focus, staying
    // on the form (after its last control comes its first).
    static QWidget* nextControl(QWidget* form, QWidget* from);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QPointer<QWidget> m_form;
};
