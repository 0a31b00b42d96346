#pragma once

#include "documents/DjDocument.h"
#include "widgets/InBase.h"

class DbGrid;
class DjQryBase;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The page of a stock document (purchase receipt, stock count): tool bar, title
// with the document number, header fields, the line grid, and the buttons that
// move the document between its modes. What the document does is the
// DjDocument's; the page shows it, asks the questions and shows its messages.
class TfrmDjBase : public TfrmInBase {
    Q_OBJECT
public:
    ~TfrmDjBase() override;

    DjDocument dj;

    // ---- controls
    QWidget* toolBar = nullptr;
    QPushButton* btnList = nullptr;
    QPushButton* btnAppend = nullptr;
    QPushButton* btnMdy = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnZf = nullptr;
    QPushButton* btnHc = nullptr;
    QPushButton* btnDAdd = nullptr;
    QPushButton* btnDDel = nullptr;
    QLabel* pnlTitle = nullptr;
    QLineEdit* edtDjNo = nullptr;
    QDateEdit* edtDt = nullptr;
    QLabel* lblMm = nullptr;
    QLineEdit* edtMm = nullptr;
    DbGrid* grid = nullptr;

    // Starts a new document (the button 增加, and the main window's item for a
    // new document).
    virtual void btnAppendClick();
    void btnListClick();
    void btnMdyClick();
    // True when the document was saved.
    bool btnSaveClick();
    void btnCancelClick();
    void btnZfClick();
    void btnHcClick();
    void btnDAddClick();
    void btnDDelClick();

    // Enables the editors and buttons for the mode.
    void SetDjState();
    // Unsaved changes: asks whether to save; a save that fails keeps the page.
    bool CanClose() override;

    // Opens the goods picker for the current line (F2 or the cell's button).
    void PickLineGoods(const QString& search);

protected:
    struct Look {
        QString caption;
        QString title;
        int rowHeight = 23;
        bool lineButtonsOnToolBar = false;  // 增行/删行 on the tool bar, else on the input bar
        bool blueEntry = false;             // the typed columns in blue
        QString noteCaption = QStringLiteral("摘  要");
    };
    TfrmDjBase(DjDocument::Config config, const Look& look, QWidget* parent);

    // The list of saved documents of the page's type.
    virtual DjQryBase* createList() = 0;
    // The control that takes the focus when a new document starts.
    virtual QWidget* firstEditor() const = 0;
    // The page's own editors follow the master / the mode.
    virtual void showMaster();
    virtual void setEditing(bool editing);
    // Editors that take their text only when left hand it on before a save;
    // false stops the save.
    virtual bool commitEditors() { return true; }

    // Rows the configurations add to: the header fields, the bar above the grid
    // (none when the line buttons are on the tool bar) and the page itself, whose
    // last item is the grid.
    QHBoxLayout* headerRow = nullptr;
    QHBoxLayout* inputBar = nullptr;
    QVBoxLayout* pageLayout = nullptr;

    bool eventFilter(QObject* watched, QEvent* e) override;
    // Enter in an editor of the page moves to the next control; true when used.
    virtual bool headerKey(QObject* watched, QKeyEvent* e);

    bool m_showing = false;

private:
    void CreateGrid(const Look& look);
    void showNotice(const DjNotice& n);
};
