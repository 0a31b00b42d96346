#pragma once

#include <QWidget>

// Base of every form that opens as a page of the main window's pager. The page
// asks CanClose before it closes; a form holding unsaved data answers after
// asking the user. Tag holds the menu id the form was opened for (the sale
// screen finds its function buttons by it).
//
// The form is a plain child widget of its page, so the main window keeps its
// active caption while the form has the focus without any help from the form.
class TfrmInBase : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInBase(QWidget* parent = nullptr);

    // False keeps the page open. An exception counts as false.
    virtual bool CanClose() { return true; }

    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }

private:
    int FTag = 0;
};

// The look the program's forms share: "宋体" at 14 pixels.
QFont formFont();
