#pragma once

#include "masterdata/PickerQueries.h"

#include <QString>
#include <QWidget>

class CodeTree;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QShowEvent;
class QToolButton;
class QTreeWidgetItem;

// The editor of a level-coded category table, goods or supplier categories:
// the tree of categories, the code and name of the selected one (and for goods
// its size group), and the tool buttons to add, change, save, cancel and delete.
// Each write is one statement. The level rule is read once, when the editor is
// made; the tree is built when it is first shown.
class CategoryEditor : public QWidget {
    Q_OBJECT
public:
    CategoryEditor(Connection& conn, CategoryKind kind, const QString& title, QWidget* parent = nullptr);

    CodeTree* tv = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* edtName = nullptr;
    QLabel* lblStep = nullptr;
    // Goods categories only.
    QComboBox* cboGroup = nullptr;
    QToolButton* btnAppend = nullptr;
    QToolButton* btnMdy = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnDel = nullptr;
    QLabel* Panel2 = nullptr;

    // 1 adding, 2 modifying, 3 browsing.
    int Mode = 3;
    void SetMode();
    // Rebuilds the tree with the root selected and expanded.
    void BuildTypeTree();

    // A tool button at the end of the tool bar (the dialog's "退出").
    QToolButton* addToolButton(const char* name, const QString& caption);

public Q_SLOTS:
    void btnAppendClick();
    void btnMdyClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnDelClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void tvChange();
    void LoadSizeGroups();
    void showGroupOf(const QString& typeno);
    int chosenGroupId() const;
    void selectCode(const QString& code, bool expand);

    Connection& m_conn;
    CategoryKind m_kind;
    QString m_title;
    CodeLevels m_levels{};
    // The group value the selected category gave the combo (kept when no entry has it).
    QString m_groupKey;
    QWidget* m_toolBar = nullptr;
    bool m_built = false;
};
