/*
 * Declares the item delegate of a DbGrid. It keeps a pointer to the grid for column settings and a
 * guarded pointer to the editor it created last, which currentEditor hands out.
 */
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class DbGrid;

// Draws the grid's cells and makes the editor each column asks for.
class DbGridDelegate : public QStyledItemDelegate {
public:
    explicit DbGridDelegate(DbGrid* grid);

    // Null when no editor is open or the last one has been deleted.
    QWidget* currentEditor() const { return m_editor.data(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    DbGrid* m_grid;
    // Mutable because the const createEditor and destroyEditor overrides set it.
    mutable QPointer<QWidget> m_editor;
};
