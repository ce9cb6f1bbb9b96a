#pragma once
// The pupil document (".qmkopfnoten", older ".qmk"): one pupil's names, sex
// and one grade digit per criterion, as XML.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <QuillmarkKopfnoten>
//     <Version>2</Version> <Vorname>…</Vorname> <Name>…</Name>
//     <Geschlecht>0|1</Geschlecht> [<Klasse>n</Klasse>]
//     <Kopfnoten>grade digits</Kopfnoten>
//     <KopfnotenSatzgruppen>group numbers of those digits, "|"-separated</KopfnotenSatzgruppen>
//     <Kriterium Satzgruppe="n" Kategorie="…" Unterkategorie="…">criterion text</Kriterium>
//                                                       one per rated criterion
//   </QuillmarkKopfnoten>
//
// Element names are compared ignoring case; unknown elements and attributes
// are ignored, so older readers read our files. White space around a value
// is no part of it. The group numbers tie each digit to its criterion, so a
// document opened with another catalogue keeps every rating on its own
// criterion. Whether a group number stands for the same criterion in the
// open catalogue is told by the main category and sub-category recorded with
// each rated criterion: a teacher cannot edit them, and sub-category names
// differ from one catalogue to the next. Documents written before those were
// recorded carry only the criterion text (see apply()). Our writer never
// declares entities, so a document that declares any (the road to external
// files and to expansion bombs) is refused, as is one nested deeper than a
// pupil document ever is. Only regular files are read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>
#include <optional>

class Schueler;

namespace pupildoc {

inline const QString kExtension = QStringLiteral(".qmkopfnoten");
inline const QString kFileType = QStringLiteral("QMMan/schueler2");

// What a document holds; an element that is missing or empty stays unset.
struct Content {
    std::optional<QString> vorname;
    std::optional<QString> name;
    std::optional<QString> geschlecht;  // as written; converted by apply()
    std::optional<QString> klasse;
    std::optional<QString> kopfnoten;
    std::optional<QString> groups;
    // What the document records of each rated criterion.
    struct Criterion {
        QString group;
        QString text;
        // Empty in documents written before categories were recorded.
        QString mainCat;
        QString subCat;
    };
    QList<Criterion> criteria;
};

struct ReadResult {
    enum Status { Ok, XmlError, WrongRoot };
    Status status = Ok;
    // For XmlError: "XML error: " and the parser's message.
    QString message;
    Content content;
};

// Parses a document (any well-formed XML with the root "QuillmarkKopfnoten").
ReadResult parse(const QByteArray& xml);
// Reads a file; a file that cannot be read, is no regular file or is too
// large is an XmlError.
ReadResult readFile(const QString& path);

// Applies read content to a freshly filled record (names, sex, class number,
// ratings; every result recomputed). Answers a German warning when ratings
// may stand on other criteria than when they were saved, else empty. A rating
// is not placed, and the warning names its criterion, when its group number
// stands for another criterion here:
//  - its recorded main category and sub-category differ from the catalogue's
//    (white space, case and the Unicode normal form ignored);
//  - in an older document without them: the recorded text of a criterion
//    whose text cannot be edited differs from the catalogue's (as above). A criterion whose text can be edited is judged by its text
//    only while the rest of the document does not show the catalogue to be
//    the same: a criterion that reads the same, and none that reads
//    differently, or the same group numbers throughout.
// A group number that stands twice with different digits is another damage:
// neither digit is placed, and the warning says so.
QString apply(const Content& content, Schueler& pupil);

// The document of a record, UTF-8 with declaration; empty when a name holds
// a character XML cannot carry (then `error`, when given, says so in German).
QByteArray write(const Schueler& pupil, QString* error = nullptr);
// Writes atomically: every step (the XML writer, the write, the flush to the
// disk) is checked before the new file replaces the old one. On failure the
// old file stays byte for byte and `error` (when given) holds the reason in
// German words.
bool writeFile(const QString& path, const Schueler& pupil, QString* error = nullptr);

// A name or criterion text as a teacher may enter it: control characters (a
// pasted line break, a word processor's manual line break, a tab) and
// characters an XML file cannot hold become a space.
QString cleanName(const QString& text);

// What the file holds now (a digest of its bytes); empty when it cannot be
// read. Tells whether another program changed the file since we saw it.
QByteArray fingerprint(const QString& path);
// The path with the document extension when the typed name has none
// ("Lena Schmidt" becomes "Lena Schmidt.qmkopfnoten").
QString withExtension(const QString& path);

// "Muster, Anna.qmkopfnoten"; a "/" in a name becomes "-", and points at
// its start are left out (".Muster" would make a hidden file).
QString defaultName(const Schueler& pupil);
// Save-as of a document that has a file: "Muster, Anna Kopie.qmkopfnoten";
// a name without ".qmkopfnoten" (an older ".qmk") is proposed unchanged.
QString copyName(const QString& filePath);

}  // namespace pupildoc
