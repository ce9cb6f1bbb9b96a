// A second program with the same home for the recovery-copy tests: it keeps
// or takes copies in the folder given, as the program does, prints what it
// did, and holds its copies until its standard input ends (or it is killed).
//
// Usage: recovery_copy_peer keep <folder> <prefix> <count>
//            a copy each of the pupils <prefix>1 … <prefix><count>, whose
//            files are /schule/<prefix>N.qmkopfnoten; then "kept <count>"
//        recovery_copy_peer take <folder>
//            "took <pupil name>" for each copy brought back; then "taken <count>"
//        recovery_copy_peer keeptext <folder> <prefix> <suffix> <text>
//            a kept file <prefix>…<suffix> of the kept-texts store holding
//            {"text": <text>}; then "kept <its file>"
#include <QCoreApplication>
#include <iostream>
#include <string>

#include <QJsonObject>

#include "KeptTexts.h"
#include "RecoveryCopies.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return 2;
    recovery::Store store(args[1]);
    kept::File text(args.value(2), args.value(3));
    if (args[0] == QStringLiteral("keeptext") && args.size() == 5) {
        QString error;
        if (!text.write(args[1], QJsonObject{{QStringLiteral("text"), args[4]}}, &error)) {
            std::cout << "failed " << error.toStdString() << std::endl;
            return 1;
        }
        std::cout << "kept " << text.path().toStdString() << std::endl;
    } else if (args[0] == QStringLiteral("keep") && args.size() == 4) {
        const int count = args[3].toInt();
        for (int n = 1; n <= count; ++n) {
            const QString name = args[2] + QString::number(n);
            QString error;
            const QString id = store.claim(&error);
            const QByteArray document = "<QuillmarkKopfnoten><Vorname>" + name.toUtf8() + "</Vorname></QuillmarkKopfnoten>";
            if (id.isEmpty() || !store.write({id, document, "/schule/" + name + ".qmkopfnoten", name, {}}, &error)) {
                std::cout << "failed " << error.toStdString() << std::endl;
                return 1;
            }
        }
        std::cout << "kept " << count << std::endl;
    } else if (args[0] == QStringLiteral("take")) {
        const QList<recovery::Copy> copies = store.takeUnheld();
        for (const recovery::Copy& copy : copies)
            std::cout << "took " << copy.pupilName.toStdString() << std::endl;
        std::cout << "taken " << copies.size() << std::endl;
    } else {
        return 2;
    }
    // Held until the test lets go.
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
