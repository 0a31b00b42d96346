#pragma once

#include "DjQryBase.h"
#include "TfrmDjBase.h"
#include "documents/QuickGoods.h"

#include <functional>

class PickEdit;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;

// The purchase receipt ("进货单"): goods received from one supplier.
class TfrmDjCg : public TfrmDjBase {
    Q_OBJECT
public:
    explicit TfrmDjCg(QWidget* parent = nullptr);
    ~TfrmDjCg() override;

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

    // ---- quick goods entry at the bottom: a style's colour-by-size matrix and
    // one goods item; both write goods at once and append lines.
    QuickGoods quick;
    QTabWidget* PageControl1 = nullptr;
    // Folds the quick entry down to its tabs, so the lines get the room.
    QToolButton* btnQuickFold = nullptr;
    QWidget* tabMatrix = nullptr;
    QWidget* tabNormal = nullptr;

    PickEdit* edtModal = nullptr;
    QLabel* lblNew = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtSpdw = nullptr;
    QLineEdit* edtHlpcode = nullptr;
    PickEdit* edtType = nullptr;
    PickEdit* edtBrand = nullptr;
    QComboBox* cboSeason = nullptr;
    QLineEdit* edtMarkprice = nullptr;
    QLineEdit* edtInprice = nullptr;
    QLineEdit* edtLsprice = nullptr;
    QLineEdit* edtVipprice = nullptr;
    QLineEdit* edtScore = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDAdd1 = nullptr;
    QPushButton* btnDDel1 = nullptr;
    QLabel* lblTip = nullptr;
    DbGrid* grid1 = nullptr;

    PickEdit* edtSpno2 = nullptr;
    QLabel* lblNew2 = nullptr;
    QLineEdit* edtBarcode2 = nullptr;
    QLineEdit* edtModal2 = nullptr;
    PickEdit* edtColor2 = nullptr;
    PickEdit* edtSize2 = nullptr;
    QLineEdit* edtName2 = nullptr;
    QLineEdit* edtSpdw2 = nullptr;
    QLineEdit* edtHlpcode2 = nullptr;
    PickEdit* edtType2 = nullptr;
    PickEdit* edtBrand2 = nullptr;
    QComboBox* cboSeason2 = nullptr;
    QLineEdit* edtMarkprice2 = nullptr;
    QLineEdit* edtInprice2 = nullptr;
    QLineEdit* edtLsprice2 = nullptr;
    QLineEdit* edtVipprice2 = nullptr;
    QLineEdit* edtScore2 = nullptr;
    QLineEdit* edtSl2 = nullptr;
    QPushButton* btnAdd2 = nullptr;

    // What the fields held when last taken.
    QString FModalText;
    QString FSpnoText2;
    QString FColorNo2;
    QString FColorText2;
    QString FSizeNo2;
    QString FSizeText2;

    void btnAddClick();
    void btnDAdd1Click();
    void btnDDel1Click();
    void btnAdd2Click();
    void edtModalButtonClick(const QString& search = QString());
    void TakeModalText();
    void LoadModal(const QString& spmodal);
    void ClearMatrixInputs();
    void BuildMatrix();
    void SetupMatrixColumns();
    void edtSpno2ButtonClick(const QString& search = QString());
    void TakeSpno2Text();
    void LoadGoods2(const QString& spno);
    void ClearNormalInputs();
    void edtColor2ButtonClick(const QString& search = QString());
    void TakeColor2Text();
    void edtSize2ButtonClick(const QString& search = QString());
    void TakeSize2Text();
    // The size group of the category on the single-goods tab (0 without one).
    int normalSizeGroup() const;

    // Folding the quick entry: folded it shows only its tabs. Until the operator
    // folds or opens it, it is open only while the lines keep room for
    // kQuickRoomLines lines beside it.
    static constexpr int kQuickRoomLines = 10;
    bool quickFolded() const { return m_quickFolded; }
    void setQuickFolded(bool folded);

protected:
    DjQryBase* createList() override;
    QWidget* firstEditor() const override;
    void showMaster() override;
    void setEditing(bool editing) override;
    bool commitEditors() override;
    bool headerKey(QObject* watched, QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void createQuickTabs();
    QWidget* createMatrixTab();
    QWidget* createNormalTab();
    bool quickKey(QObject* watched, QKeyEvent* e);
    void quickFocus(QObject* watched, QEvent* e);
    void matrixColorPick(const QString& search = QString());
    void matrixColorSetText(const QString& text);
    // The colour and size pickers of the single-goods tab, with a search text.
    std::function<bool(const QString&, QString&, QString&)> colorChooser();
    std::function<bool(const QString&, QString&, QString&)> sizeChooser();
    GoodsStyleHeader matrixHeader() const;
    SingleGoods normalGoods() const;
    void focusQuickField(QuickField f, bool matrix);
    // Opens the quick entry because the operator went into it.
    void openQuickByOperator();
    void fitQuickToRoom();

    bool m_quickFolded = false;
    bool m_quickFoldChosen = false;  // the operator folded or opened it
    QMetaObject::Connection m_quickFocusWatch;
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
