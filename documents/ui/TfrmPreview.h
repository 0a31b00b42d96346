#pragma once

#include <QDialog>
#include <QFont>

#include <memory>

class QPrinter;
class QPushButton;
class QTextEdit;

// The receipt preview: the receipt text, read-only, and a print button that
// prints exactly that text on the printer chosen for it.
class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
    ~TfrmPreview() override;

    QTextEdit* RichEdit1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The printer and face the text is printed with; the text shows in that face.
    void setPrinter(std::unique_ptr<QPrinter> printer, const QFont& font);
    QPrinter* printer() const { return FPrinter.get(); }
    QFont ticketFont() const { return FFont; }

    // The receipt's lines; the form is made wide enough for W characters.
    void setLines(const QStringList& lines, int W);
    QStringList lines() const;

public Q_SLOTS:
    // Prints the text and closes with OK.
    void btnOkClick();

protected:
    void showEvent(QShowEvent* ev) override;

private:
    std::unique_ptr<QPrinter> FPrinter;
    QFont FFont;
};
