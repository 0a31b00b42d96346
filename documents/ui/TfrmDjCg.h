#pragma once

#include "DjQryBase.h"
#include "TfrmDjBase.h"

class PickEdit;
class QLabel;

// The purchase receipt ("进货单"): goods received from one supplier.
class TfrmDjCg : public TfrmDjBase {
    Q_OBJECT
public:
    explicit TfrmDjCg(QWidget* parent = nullptr);

    PickEdit* edtSeller = nullptr;
    QLabel* lblInput = nullptr;
    PickEdit* edtInput = nullptr;
    QLabel* lblHint = nullptr;

    // Enter in the goods input box: the text looked up, one line per hit.
    void InputEntered();
    // The goods input box's button: the goods picker, one line for its choice.
    void edtInputButtonClick();
    // The supplier picker (the field's button, Alt+Down, Enter while empty).
    void edtSellerButtonClick(const QString& search = QString());
    // Takes the supplier text typed into the field; false when nothing matched.
    bool TakeSellerText();

protected:
    DjQryBase* createList() override;
    QWidget* firstEditor() const override;
    void showMaster() override;
    void setEditing(bool editing) override;
    bool commitEditors() override;
    bool headerKey(QObject* watched, QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool m_takingSeller = false;
    QString m_shownSeller;
    QString m_shownSellerName;
};

// The list of purchase receipts.
class TfrmDjCgQry : public DjQryBase {
    Q_OBJECT
public:
    explicit TfrmDjCgQry(QWidget* parent = nullptr);
};
