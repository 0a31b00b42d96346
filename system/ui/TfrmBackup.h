#pragma once

#include "widgets/ModalBase.h"

class PickEdit;
class QProgressBar;
class QPushButton;

// Backs the database up into a zip archive in a folder of the user's choice.
class TfrmBackup : public TfrmModalBase {
    Q_OBJECT
public:
    explicit TfrmBackup(QWidget* parent = nullptr);

    PickEdit* edtDir = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnCancel = nullptr;

public Q_SLOTS:
    void edtDirPick();
    void btnBackupClick();
};
