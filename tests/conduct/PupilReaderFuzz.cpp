// Feeds the pupil-document reader random mutations of a valid document and
// checks that it neither crashes nor hangs, and that every pupil it reads is
// written and read back with the same names, sex, class number and grade
// digits. Meant for a build with
// AddressSanitizer and UndefinedBehaviorSanitizer (scripts/fuzz_pupil_reader.sh),
// which also reports leaks; the normal build runs a short round as a test.
//
//   pupil_reader_fuzz [cases] [seed]

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "ConductTestSupport.h"
#include "PupilDocument.h"
#include "Schueler.h"

namespace {

const char* const kTokens[] = {"<",         ">",           "</",         "/>",        "&",        "&amp;",
                               "&#0;",      "&#x110000;",  "&e;",        "<!DOCTYPE QuillmarkKopfnoten [",
                               "<!ENTITY e \"&e;&e;\">",     "]>",         "<![CDATA[", "]]>",      "<?xml ",
                               "?>",        "Kopfnoten",   "KopfnotenSatzgruppen",    "Klasse",   "|",
                               "||",        "9",           "-1",         "99999999999999999999",  "\xff",
                               "\xc3",      "\xe2\x82",    "\xf0\x9f\x98", " ",          "\n",      "\0"};

QByteArray mutate(QByteArray doc, std::mt19937& rng)
{
    const auto pick = [&rng](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const int steps = 1 + pick(6);
    for (int i = 0; i < steps; ++i) {
        const int at = pick(int(doc.size()) + 1);
        switch (pick(7)) {
        case 0:  // flip bits of one byte
            if (!doc.isEmpty())
                doc[pick(int(doc.size()))] ^= char(1 << pick(8));
            break;
        case 1:  // insert a random byte
            doc.insert(at, char(pick(256)));
            break;
        case 2:  // delete a range
            doc.remove(at, pick(16));
            break;
        case 3:  // duplicate a range
            doc.insert(at, doc.mid(pick(int(doc.size())), pick(64)));
            break;
        case 4: {  // insert a token that matters to XML or to us
            const char* token = kTokens[pick(int(std::size(kTokens)))];
            doc.insert(at, QByteArray(token, qMax<qsizetype>(1, qstrlen(token))));
            break;
        }
        case 5:  // truncate
            doc.truncate(at);
            break;
        default:  // repeat a range many times (expansion, deep nesting)
            doc.insert(at, doc.mid(pick(int(doc.size())), 1 + pick(12)).repeated(1 + pick(200)));
            break;
        }
    }
    return doc;
}

}  // namespace

int main(int argc, char** argv)
{
    const int cases = argc > 1 ? std::atoi(argv[1]) : 3000;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 20261213u;
    std::mt19937 rng(seed);

    Schueler model;
    fillSmallCatalogue(model);
    model.setVorname(QStringLiteral("Jürgen"));
    model.setName(QStringLiteral("Weiß"));
    model.setKlasse(4);
    model.setKopfnoten(QStringLiteral("123450123"));
    const QByteArray valid = pupildoc::write(model);

    int ok = 0, xmlErrors = 0, wrongRoot = 0;
    QElapsedTimer slowest;
    qint64 worst = 0;
    for (int i = 0; i < cases; ++i) {
        const QByteArray doc = mutate(valid, rng);
        slowest.start();
        const pupildoc::ReadResult read = pupildoc::parse(doc);
        if (read.status == pupildoc::ReadResult::Ok) {
            Schueler pupil;
            fillSmallCatalogue(pupil);
            pupildoc::apply(read.content, pupil);
            // What was read must be written and read back unchanged.
            QString error;
            const QByteArray written = pupildoc::write(pupil, &error);
            const pupildoc::ReadResult again = pupildoc::parse(written);
            if (written.isEmpty() || again.status != pupildoc::ReadResult::Ok) {
                std::fprintf(stderr, "case %d: a written document does not read back: %s\n", i,
                             qPrintable(error.isEmpty() ? again.message : error));
                return 1;
            }
            Schueler back;
            fillSmallCatalogue(back);
            pupildoc::apply(again.content, back);
            const auto differs = [&](const char* what, const QString& before, const QString& after) {
                if (before == after)
                    return false;
                std::fprintf(stderr, "case %d: %s \"%s\" read back as \"%s\"\n", i, what, qPrintable(before),
                             qPrintable(after));
                return true;
            };
            if (differs("first name", pupil.getVorname(), back.getVorname())
                || differs("surname", pupil.getName(), back.getName())
                || differs("sex", QString::number(pupil.getGeschlecht()), QString::number(back.getGeschlecht()))
                || differs("class", pupil.hasKlasse() ? QString::number(pupil.getKlasse()) : QStringLiteral("none"),
                           back.hasKlasse() ? QString::number(back.getKlasse()) : QStringLiteral("none"))
                || differs("grade digits", pupil.getKopfnotenString(), back.getKopfnotenString()))
                return 1;
            ++ok;
        } else {
            (read.status == pupildoc::ReadResult::XmlError ? xmlErrors : wrongRoot)++;
        }
        worst = qMax(worst, slowest.elapsed());
        if (slowest.elapsed() > 2000) {
            std::fprintf(stderr, "case %d took %lld ms\n", i, static_cast<long long>(slowest.elapsed()));
            return 1;
        }
    }
    std::printf("%d cases (seed %u): %d read, %d XML errors, %d foreign roots; slowest %lld ms\n", cases, seed, ok,
                xmlErrors, wrongRoot, static_cast<long long>(worst));
    return 0;
}
