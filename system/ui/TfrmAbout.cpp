#include "TfrmAbout.h"

#include "widgets/ModalBase.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Paints the about picture: a 420 by 240 vertical blue gradient, faint white diagonals and two
// centred lines of text.
QPixmap aboutPicture()
{
    QPixmap pm(420, 240);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2a, 0x5c, 0xb8));
    g.setColorAt(1, QColor(0x0b, 0x2f, 0x78));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // The diagonals start one picture height left of the edge, so that the lines rising to the
    // right also cover the left corner. They are spaced every 24 pixels.
    for (int x = -pm.height(); x < pm.width(); x += 24) {
        p.drawLine(x, pm.height(), x + pm.height(), 0);
    }
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setPixelSize(24);
    title.setBold(true);
    p.setFont(title);
    // The title fills the band from 60 to 100 pixels down, and the version line the band from 120
    // to 144.
    p.drawText(QRect(0, 60, pm.width(), 40), Qt::AlignCenter, QStringLiteral("Vellora服装进销存管理系统"));
    QFont small = p.font();
    small.setPixelSize(14);
    small.setBold(false);
    p.setFont(small);
    p.drawText(QRect(0, 120, pm.width(), 24), Qt::AlignCenter, QStringLiteral("V9.1.2（Build 20141201）"));
    return pm;
}
}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    imgAbout->setPixmap(aboutPicture());
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(imgAbout);
}

void TfrmAbout::showEvent(QShowEvent* ev)
{
    // Centring happens only for a show the program asks for, not for a spontaneous one from the
    // window system, such as restoring from minimised.
    if (!ev->spontaneous()) {
        centreFixedOnScreen(this);
    }
    QDialog::showEvent(ev);
}
