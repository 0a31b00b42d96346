#include "PickerKit.h"

#include "core/RecordSet.h"
#include "widgets/CodeTree.h"
#include "widgets/DbGrid.h"
#include "widgets/InBase.h"
#include "widgets/ModalBase.h"
#include "widgets/ShopApplication.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

void openPickerList(RecordSet* list, const ListQuery& query)
{
    list->close();
    list->setSql(query.sql);
    list->clearParams();
    for (const auto& [name, value] : query.params) {
        list->setParam(name, value);
    }
    try {
        list->open();
    } catch (const std::exception& e) {
        list->close();
        HandleUncaughtError(e);
    }
}

KeyPreview::KeyPreview(QDialog* dialog, std::function<void(QKeyEvent*)> handler)
    : QObject(dialog), m_dialog(dialog), m_handler(std::move(handler))
{
    dialog->installEventFilter(this);
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

bool KeyPreview::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        // A key the focused control ignores travels on to its parents, through
        // this filter again: only its first receiver counts.
        QWidget* first = m_dialog->focusWidget() != nullptr ? m_dialog->focusWidget() : m_dialog;
        if (obj == first) {
            m_handler(static_cast<QKeyEvent*>(ev));
        }
    }
    return QObject::eventFilter(obj, ev);
}

namespace {

class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show && !ev->spontaneous()) {
            centreFixedOnScreen(static_cast<QWidget*>(obj));
        }
        return QObject::eventFilter(obj, ev);
    }
};

}  // namespace

void applyPickerLook(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setFont(formFont());
    dialog->installEventFilter(new CentreOnShow(dialog));
}

void stepPickerList(RecordSet* list, QWidget* grid, int step)
{
    if (list == nullptr || !list->isActive() || list->isEmpty()) {
        return;
    }
    if (grid != nullptr && grid->window()->focusWidget() == grid) {
        return;
    }
    if (step < 0) {
        list->prior();
    } else {
        list->next();
    }
}

QHBoxLayout* makePickerButtons(QDialog* dialog, QPushButton*& btnOk, QPushButton*& btnCancel)
{
    btnOk = new QPushButton(QStringLiteral("选中(Enter)"), dialog);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), dialog);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    QObject::connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    row->addWidget(btnCancel);
    return row;
}

void layTreePicker(QDialog* dialog, const QString& boxTitle, CodeTree*& tv, QPushButton*& btnOk,
                   QPushButton*& btnCancel)
{
    auto* box = new QGroupBox(boxTitle, dialog);
    tv = new CodeTree(box);
    tv->setObjectName(QStringLiteral("tv"));
    // A double click chooses; it must not also fold the node it opened.
    tv->setExpandsOnDoubleClick(false);
    auto* boxLay = new QVBoxLayout(box);
    boxLay->addWidget(tv);
    QHBoxLayout* buttons = makePickerButtons(dialog, btnOk, btnCancel);
    btnOk->setDefault(true);
    // As on any dialog, a focused button takes Enter itself.
    btnCancel->setAutoDefault(true);
    auto* lay = new QVBoxLayout(dialog);
    lay->addWidget(box, 1);
    lay->addLayout(buttons);
    dialog->resize(320, 440);
}

QHBoxLayout* makeSearchRow(QWidget* parent, const QString& label, QLineEdit*& edt)
{
    edt = new QLineEdit(parent);
    edt->setObjectName(QStringLiteral("edt"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addWidget(edt, 1);
    row->addWidget(new QLabel(QStringLiteral("(F1获取焦点)"), parent));
    return row;
}

DbGrid* makePickerGrid(QWidget* parent, RecordSet* list)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSet(list);
    return grid;
}
