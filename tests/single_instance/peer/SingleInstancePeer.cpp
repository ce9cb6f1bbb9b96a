// A stand-in for the running program in the single-instance tests: it owns
// (or hands over to) the channel given as its first argument and prints what
// it receives, one line each, so the test can stop it (SIGSTOP) and watch it.
// With "-" as the channel it takes the program's own channels (from the
// environment), and says which one it owns or why it runs alone; the system's
// temporary folder is then QM_PEER_SYSTEM_TMP's, where that is set.
//
// Usage: single_instance_peer <channel>|- [files...]
#include <QCoreApplication>
#include <QTextStream>

#include "SingleInstance.h"

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QString channel = args.takeFirst();
    const QString systemTemp = qEnvironmentVariable("QM_PEER_SYSTEM_TMP", QStringLiteral("/tmp"));
    SingleInstance single(channel == QLatin1String("-") ? SingleInstance::defaultChannels(systemTemp)
                                                        : QStringList{channel});
    QTextStream out(stdout);
    switch (single.start(args, 2000)) {
    case SingleInstance::Outcome::Owner:
        break;
    case SingleInstance::Outcome::HandedOver:
        out << "handed over" << Qt::endl;
        return 0;
    case SingleInstance::Outcome::NotAnswering:
        out << "not answering" << Qt::endl;
        return 1;
    case SingleInstance::Outcome::NotSent:
        out << "not sent" << Qt::endl;
        return 4;
    case SingleInstance::Outcome::Refused:
        out << "refused" << Qt::endl;
        return 5;
    case SingleInstance::Outcome::Alone:
        out << "alone" << Qt::endl;
        for (const QString& why : single.whyAlone())
            out << "why " << why << Qt::endl;
        return 3;
    }
    QObject::connect(&single, &SingleInstance::openRequested, [&out](const QString& path) {
        out << "open " << path << Qt::endl;
    });
    QObject::connect(&single, &SingleInstance::showRequested, [&out] { out << "show" << Qt::endl; });
    out << "socket " << single.socketPath() << Qt::endl;
    out << "owner" << Qt::endl;
    return QCoreApplication::exec();
}
