#include "LaunchArguments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

namespace {

bool isFileAddress(const QString& argument)
{
    return argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The host of a file address that stands for this computer.
bool isThisComputer(const QString& host)
{
    if (host.isEmpty())
        return true;
    for (const QString& local : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
                                 QSysInfo::machineHostName()})
        if (!local.isEmpty() && host.compare(local, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// What the escapes of an address make of its path where they would name
// another file than the address shows: a NUL, where the system's file names
// end ("x%00.qmkopfnoten" would open "x"), or a slash inside a name
// ("sub%2Fb.qmkopfnoten" would open "b.qmkopfnoten" in the folder "sub").
// Empty when the path names the file it shows; else why not, in German.
QString escapedPathProblem(const QUrl& url, const QString& shown)
{
    if (url.path(QUrl::FullyDecoded).contains(QChar(0)))
        return QStringLiteral("„%1“ enthält im Pfad ein Nullzeichen („%2“), das keine Datei im Namen tragen kann; "
                              "Quillmark kann sie nicht öffnen.")
            .arg(shown, QStringLiteral("%00"));
    // Fully encoded, every "%" of the path itself is "%25": "%2F" is a
    // slash written as an escape.
    if (url.path(QUrl::FullyEncoded).contains(QLatin1String("%2F"), Qt::CaseInsensitive))
        return QStringLiteral("„%1“ enthält im Namen einen Schrägstrich („%2“), der Ordner und Datei trennt und in "
                              "keinem Namen stehen kann; Quillmark kann sie nicht öffnen.")
            .arg(shown, QStringLiteral("%2F"));
    return {};
}

}  // namespace

LaunchArguments::LaunchArguments(int argc, char** argv, const QString& workingDirectory)
    : m_workingDirectory(workingDirectory)
{
    m_storage.reserve(size_t(argc > 0 ? argc : 0));
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        if (i > 0) {
            if (raw == "--" && !optionsEnded) {
                optionsEnded = true;
                continue;
            }
            Argument a{QString::fromLocal8Bit(raw), QString::fromLocal8Bit(raw)};
            // A name in another encoding would lose its bytes as text: it
            // travels as an address that holds them.
            if (!raw.startsWith('-') || optionsEnded)
                if (const QString address = addressOfUndecodableName(raw, workingDirectory); !address.isEmpty())
                    a.text = address;
            // Only an argument that looks like an option could be taken by Qt,
            // and a value after an option never starts with a dash here.
            a.keptFromQt = raw.startsWith('-') &&
                           (optionsEnded || QFileInfo::exists(QDir(workingDirectory).filePath(a.text)));
            m_arguments.push_back(a);
            if (a.keptFromQt)
                continue;
        }
        m_storage.push_back(raw);
    }
    for (QByteArray& arg : m_storage)
        m_qtArgv.push_back(arg.data());
    m_qtArgc = int(m_qtArgv.size());
    m_qtArgv.push_back(nullptr);
}

QStringList LaunchArguments::files(const QStringList& leftByQt) const
{
    // Qt leaves the arguments it does not take in their order: walking both
    // lists side by side finds each one's place among the files kept from it.
    QStringList files;
    qsizetype next = 0;
    for (const Argument& a : m_arguments) {
        if (a.keptFromQt) {
            files << pathOf(a.text, m_workingDirectory);
        } else if (next < leftByQt.size() && leftByQt.at(next) == a.asQtReadsIt) {
            files << pathOf(a.text, m_workingDirectory);
            ++next;
        }
    }
    // Whatever could not be matched (Qt changed an argument) is opened all the same.
    for (; next < leftByQt.size(); ++next)
        files << pathOf(leftByQt.at(next), m_workingDirectory);
    return files;
}

QString LaunchArguments::pathOf(const QString& argument, const QString& workingDirectory)
{
    if (!undecodableName(argument).isEmpty())
        return argument;  // no text can name it: it stays the address of its bytes
    if (isFileAddress(argument)) {
        QUrl url(argument);
        if (!url.isValid() || !url.isLocalFile() || !url.path().startsWith(QLatin1Char('/')) ||
            !isThisComputer(url.host()) || !escapedPathProblem(url, argument).isEmpty())
            return argument;
        url.setHost(QString());
        return QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    return QFileInfo(QDir(workingDirectory).filePath(argument)).absoluteFilePath();
}

QString LaunchArguments::refusal(const QString& entry)
{
    if (!undecodableName(entry).isEmpty())
        return {};  // opened by its bytes (App::openUndecodablyNamed)
    if (QDir::isAbsolutePath(entry))
        return {};
    const QUrl url(entry);
    const bool address = isFileAddress(entry) && url.isValid();
    // An address as the teacher reads it: "Müller", not "M%C3%BCller".
    const QString shown = address ? url.toDisplayString() : entry;
    if (address) {
        if (const QString problem = escapedPathProblem(url, shown); !problem.isEmpty())
            return problem;
    }
    if (address && !isThisComputer(url.host()))
        return QStringLiteral("„%1“ ist eine Datei auf einem anderen Computer („%2“). Quillmark öffnet nur Dateien "
                              "dieses Computers; kopieren Sie die Datei bitte zuerst hierher.")
            .arg(shown, url.host());
    return QStringLiteral("„%1“ nennt keine Datei mit ihrem ganzen Pfad; Quillmark kann sie nicht öffnen.").arg(shown);
}

QString LaunchArguments::addressOfUndecodableName(const QByteArray& name, const QString& workingDirectory)
{
    QStringDecoder decoder(QStringDecoder::Utf8);  // what Qt takes every name for here
    const QString decoded = decoder.decode(name);  // decodes only when it becomes a string
    if (!decoder.hasError() || name.isEmpty())
        return {};
    QByteArray path = name;
    if (!path.startsWith('/'))
        path = QFile::encodeName(QDir(workingDirectory).absolutePath()) + '/' + path;
    return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
}

QByteArray LaunchArguments::undecodableName(const QString& entry)
{
    if (!entry.startsWith(QLatin1String("file:///"), Qt::CaseInsensitive))
        return {};
    const QByteArray path = QByteArray::fromPercentEncoding(entry.mid(7).toLatin1());
    if (entry.mid(7).contains(QChar::ReplacementCharacter) || path.contains('\0'))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);  // what Qt takes every name for here
    const QString decoded = decoder.decode(path);
    return decoder.hasError() ? path : QByteArray();
}
