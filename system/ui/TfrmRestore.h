/*
 * Declares the restore dialog with its progress bar, the button that starts a restore and the
 * cancel button.
 */
#pragma once

#include "widgets/ModalBase.h"

class QProgressBar;
class QPushButton;

// Restores the database from a backup archive.
class TfrmRestore : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmRestore(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    void btnRestoreClick();
};
