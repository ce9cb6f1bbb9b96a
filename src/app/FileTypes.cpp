#include "FileTypes.h"

#include <QFileInfo>

namespace {

enum Index { kNewDb, kOldDb, kSentenceDb, kBinary, kSchueler1, kAppText, kSchueler2, kText };

FileType make(const char* name, const char* extension, const char* macType, const char* macCreator,
              bool imported, const char* identifierSuffix, const char* label)
{
    FileType t;
    t.label = QString::fromUtf8(label);
    t.name = QString::fromUtf8(name);
    t.extension = QString::fromUtf8(extension);
    t.macType = QString::fromUtf8(macType);
    t.macCreator = QString::fromUtf8(macCreator);
    t.imported = imported;
    if (*identifierSuffix)
        t.identifier = FileTypes::kIdentifierPrefix + QString::fromUtf8(identifierSuffix);
    return t;
}

}  // namespace

QString FileType::dialogFilter() const
{
    return label + QStringLiteral(" (*") + extension + QLatin1Char(')');
}

const std::vector<FileType>& FileTypes::All()
{
    static const std::vector<FileType> types{
        make("Orvane/newdatabase", ".rbd", "Rdb2", "????", true, ".qmman.realnewdatabase", "Satzdatenbank"),
        make("Orvane/database", ".rbd", "Rdb2", "RBv2", true, ".qmman.realolddatabase", "Satzdatenbank"),
        make("QMMan/SentenceDB", ".rbd", "????", "QMMb", false, ".qmman.sentencedatabase", "Satzdatenbank"),
        make("application/binary", "", "", "", true, "", "Programm"),
        make("QMMan/schueler1", ".qmk", "TEXT", "QMMb", true, ".qmman.kopfnoten-old", "Älteres Kopfnoten-Dokument"),
        make("application/text", ".txt", "TEXT", "????", true, "", "Textdatei"),
        make("QMMan/schueler2", ".qmkopfnoten", "TEXT", "QMMb", false, ".qmman.kopfnoten", "Kopfnoten-Dokument"),
        make("text", "", "TEXT", "R*ch", true, "", "Text"),
    };
    return types;
}

void FileTypes::Initialize()
{
    All();
}

const FileType& FileTypes::OrvaneNewdatabase() { return All()[kNewDb]; }
const FileType& FileTypes::OrvaneDatabase() { return All()[kOldDb]; }
const FileType& FileTypes::QMManSentenceDB() { return All()[kSentenceDb]; }
const FileType& FileTypes::ApplicationBinary() { return All()[kBinary]; }
const FileType& FileTypes::QMManSchueler1XML() { return All()[kSchueler1]; }
const FileType& FileTypes::ApplicationText() { return All()[kAppText]; }
const FileType& FileTypes::QMManSchueler2XML() { return All()[kSchueler2]; }
const FileType& FileTypes::Text() { return All()[kText]; }

QString FileTypes::TypeOfFile(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.endsWith(QLatin1String(".avo"), Qt::CaseInsensitive))
        return OrvaneNewdatabase().name;
    for (const FileType& type : All()) {
        if (!type.extension.isEmpty() && fileName.size() > type.extension.size()
            && fileName.endsWith(type.extension, Qt::CaseInsensitive))
            return type.name;
    }
    return {};
}
