#include "app/Startup.h"
#include "core/MainDM.h"
#include "widgets/ShopApplication.h"

#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    ShopApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellora进销存管理系统"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vellora进销存管理系统"));

    TdmMain dm;
    // A failed connection or a cancelled log-in ends the program before any main
    // window exists, so no exit question can be asked.
    if (!DataModuleCreate(dm)) {
        return 0;
    }

    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Vellora服装进销存管理系统【V9.1.2】（Build 20141201）"));
    w.setCentralWidget(new QLabel(QStringLiteral("操作员：") + OperName, &w));
    w.resize(1024, 700);
    w.show();
    return app.exec();
}
