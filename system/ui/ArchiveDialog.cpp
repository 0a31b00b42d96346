/*
 * Builds the parts shared by the backup and restore dialogs: a framed notes panel, a titled group
 * holding a 0–100 progress bar, buttons of one minimum width, and a progress callback. The
 * callback moves that bar and lets it repaint while the archive work runs in the GUI thread.
 */
#include "ArchiveDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ArchiveDialog {

QWidget* notesPanel(QWidget* parent, const QStringList& lines)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* picture = new QLabel(panel);
    // The information icon is drawn at 40 by 40 pixels and kept at the top while the wrapped lines
    // take the remaining width.
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    auto* texts = new QVBoxLayout;
    for (const QString& line : lines) {
        auto* l = new QLabel(line, panel);
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    auto* lay = new QHBoxLayout(panel);
    lay->addWidget(picture, 0, Qt::AlignTop);
    lay->addLayout(texts, 1);
    return panel;
}

QWidget* progressGroup(QWidget* parent, const QString& title, QProgressBar** bar)
{
    auto* group = new QGroupBox(title, parent);
    *bar = new QProgressBar(group);
    (*bar)->setObjectName(QStringLiteral("ProgressBar1"));
    (*bar)->setRange(0, 100);
    (*bar)->setValue(0);
    auto* lay = new QVBoxLayout(group);
    lay->addWidget(*bar);
    return group;
}

QPushButton* button(QWidget* parent, const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(90);
    return b;
}

ArchiveProgress progressTo(QProgressBar* bar)
{
    return [bar](int percent) {
        // Events are processed only when the percent actually changes. A report repeating the same
        // value costs no event pass.
        if (percent != bar->value()) {
            bar->setValue(percent);
            // The work runs in this thread: let the bar be drawn, but take no input.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
}

}  // namespace ArchiveDialog
