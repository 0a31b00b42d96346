#pragma once

#include "system/BackupRestore.h"

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// What the backup and restore dialogs share: the notes panel with its picture,
// the progress group, the two buttons (the first the default, "取消(&C)" also on
// Esc) and a progress report that moves the bar and repaints it.
namespace ArchiveDialog {

QWidget* notesPanel(QWidget* parent, const QStringList& lines);
QWidget* progressGroup(QWidget* parent, const QString& title, QProgressBar** bar);
QPushButton* button(QWidget* parent, const QString& caption, const QString& name);
ArchiveProgress progressTo(QProgressBar* bar);

}  // namespace ArchiveDialog
