#include "app/RegisterForms.h"
#include "app/Startup.h"
#include "app/TfrmMain.h"
#include "core/MainDM.h"
#include "widgets/FormRegistry.h"
#include "widgets/ShopApplication.h"

#include <QScreen>

int main(int argc, char** argv)
{
    ShopApplication app(argc, argv);
    QLocale::setDefault(ProgramLocale(QLocale::system()));
    QApplication::setApplicationName(QStringLiteral("Vellora进销存管理系统"));
    RegisterForms(formRegistry());

    TdmMain dm;
    // A failed connection or a cancelled log-in ends the program before any main
    // window exists, so no exit question can be asked.
    if (!DataModuleCreate(dm)) {
        return 0;
    }

    // Declared after the data module: its pages are freed while the connection
    // is still open.
    TfrmMain frmMain;
    // The screen's working area first, for desktops that ignore "maximised".
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        frmMain.setGeometry(screen->availableGeometry());
    }
    frmMain.showMaximized();
    return app.exec();
}
