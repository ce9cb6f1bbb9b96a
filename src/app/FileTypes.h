#pragma once
// The eight kinds of file the program knows, in the order in which they are
// registered, and the type of a file found by its extension.

#include <QString>
#include <QStringList>
#include <vector>

struct FileType {
    QString name;        // what dialogs filter by and files are typed as
    QString extension;   // with its leading point; empty when none
    QString macType;     // four characters, "????" for any; empty when none
    QString macCreator;  // four characters, "????" for any; empty when none
    QString mimeType;    // empty for all eight
    bool imported = true;    // false for the program's own (exported) types
    QStringList conformsTo;  // empty for all eight
    QString identifier;  // "de.quillmark.qmman.<kind>"; empty when none
    QString label;       // the type in German words, as file dialogs name it

    // A file-dialog filter: "Kopfnoten-Dokument (*.qmkopfnoten)", "Programm (*)".
    QString dialogFilter() const;
};

class FileTypes {
public:
    static inline const QString kIdentifierPrefix = QStringLiteral("de.quillmark");
    static inline const QString kOwnCreator = QStringLiteral("QMMb");

    // Builds the eight types (once; later calls change nothing).
    static void Initialize();

    // All eight in the order of registration.
    static const std::vector<FileType>& All();

    static const FileType& OrvaneNewdatabase();
    static const FileType& OrvaneDatabase();
    static const FileType& QMManSentenceDB();
    static const FileType& ApplicationBinary();
    static const FileType& QMManSchueler1XML();
    static const FileType& ApplicationText();
    static const FileType& QMManSchueler2XML();
    static const FileType& Text();

    // The name of the type of the file at `path`: the first type in
    // registration order whose extension the file's name ends with (ignoring
    // case); empty when none matches. A sentence database ending in ".avo"
    // (the German database's name) is typed like one ending in ".rbd": old
    // Macs typed both by their type code, which Linux files do not carry.
    static QString TypeOfFile(const QString& path);

    // What the file at `path` is, in a teacher's words: "PDF-Dokument",
    // "Bild", "Textdokument", "leere Datei", "Ordner", the German label of a
    // type of ours... Told by its content where that says more than its name
    // (a photo renamed to ".qmkopfnoten" is a "Bild"); a missing file by its
    // name alone.
    static QString KindOfFile(const QString& path);
    // The line that names a file in a message: "Datei: „Zeugnis.pdf“
    // (PDF-Dokument)"; a missing file adds ", nicht gefunden" in the brackets.
    static QString FileLine(const QString& path);
};
