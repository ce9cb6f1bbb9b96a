#include <QApplication>

#include "App.h"
#include "QtServices.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setOrganizationDomain(QStringLiteral("quillmark.de"));
    App app(platform::makeQtServices());
    return QApplication::exec();
}
