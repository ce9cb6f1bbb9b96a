/*
 * Fills a pupil record with a small, hand-made catalogue of conduct criteria and records what such
 * a record reports back. fillSmallCatalogue adds every category and sub-category heading before
 * its criteria, each with an id counted upward. RecordingOwner keeps dirty-flag changes and result
 * notices in one event list, and results() filters the dirty entries out. RecordingCatalogue logs
 * each weight and sentence write, and answers reads from fields the test sets beforehand, so a
 * test decides whether writes fail and what the catalogue holds.
 */
#pragma once
// A small criteria catalogue built by hand, and recorders for what a pupil
// record tells its owner and its catalogue.

#include <QString>
#include <QStringList>
#include <vector>

#include "Schueler.h"

// Two main categories; "Lernbereitschaft" stands under both.
//   Arbeitsverhalten / Lernbereitschaft  groups 1, 2, 3
//   Arbeitsverhalten / Sorgfalt          groups 4, 5
//   Arbeitsverhalten / Ausdauer          group 6
//   Sozialverhalten  / Lernbereitschaft  group 7
//   Sozialverhalten  / Kooperation       groups 8, 9
inline void fillSmallCatalogue(Schueler& s)
{
    struct Row {
        const char* main;
        const char* sub;
        const char* group;
    };
    const Row rows[] = {{"Arbeitsverhalten", "", ""},
                        {"Arbeitsverhalten", "Lernbereitschaft", ""},
                        {"Arbeitsverhalten", "Lernbereitschaft", "1"},
                        {"Arbeitsverhalten", "Lernbereitschaft", "2"},
                        {"Arbeitsverhalten", "Lernbereitschaft", "3"},
                        {"Arbeitsverhalten", "Sorgfalt", ""},
                        {"Arbeitsverhalten", "Sorgfalt", "4"},
                        {"Arbeitsverhalten", "Sorgfalt", "5"},
                        {"Arbeitsverhalten", "Ausdauer", ""},
                        {"Arbeitsverhalten", "Ausdauer", "6"},
                        {"Sozialverhalten", "", ""},
                        {"Sozialverhalten", "Lernbereitschaft", ""},
                        {"Sozialverhalten", "Lernbereitschaft", "7"},
                        {"Sozialverhalten", "Kooperation", ""},
                        {"Sozialverhalten", "Kooperation", "8"},
                        {"Sozialverhalten", "Kooperation", "9"}};
    // Ids follow the row order from 1, so the "Arbeitsverhalten" heading gets 1 and group "9" gets
    // 16.
    int id = 1;
    for (const Row& r : rows) {
        const QString group = QString::fromUtf8(r.group);
        // Heading rows, with an empty group, get an empty text; criterion rows get "Kriterium
        // <group>". The last argument is true only for group "2".
        s.AddKNTableRow(id++, QString::fromUtf8(r.main), QString::fromUtf8(r.sub), group,
                        group.isEmpty() ? QString() : QStringLiteral("Kriterium ") + group, 1, 0, group == "2");
    }
}

class RecordingOwner : public SchuelerOwner {
public:
    void setDirty(bool value) override
    {
        dirty = value;
        events.append(QStringLiteral("dirty"));
    }
    // The value goes through QString::number, so a notice reads for example
    // "Arbeitsverhalten/Lernbereitschaft=2.5".
    void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) override
    {
        events.append(mainCat + QLatin1Char('/') + subCat + QLatin1Char('=') + QString::number(value));
    }
    // The result notices only.
    QStringList results() const
    {
        QStringList out;
        for (const QString& e : events)
            if (e != QLatin1String("dirty"))
                out.append(e);
        return out;
    }
    bool dirty = false;
    QStringList events;
};

class RecordingCatalogue : public KopfnotenCatalogue {
public:
    bool putGewicht2SGN(const QString& m, const QString& u, const QString& g, double w) override
    {
        // The first arg fills %1 to %3 and the second fills %4, giving for example "Gewicht
        // Arbeitsverhalten/Sorgfalt/4=1.5".
        writes.append(QStringLiteral("Gewicht %1/%2/%3=%4").arg(m, u, g).arg(w));
        // The write is logged even when it is refused, so writes also lists attempts that failed.
        return !refuses;
    }
    bool putSatz2SGN(const QString& m, const QString& u, const QString& g, const QString& t) override
    {
        writes.append(QStringLiteral("Satz %1/%2/%3=%4").arg(m, u, g, t));
        return !refuses;
    }
    std::optional<double> storedGewicht(const QString&, const QString&, const QString&) override
    {
        // Until a test sets storedWeight, this returns an empty optional.
        return storedWeight;
    }
    std::optional<QString> storedSatz(const QString&, const QString&, const QString&) override { return storedText; }
    // Refuses every write (a database another program holds locked), and
    // what it then says it holds.
    bool refuses = false;
    std::optional<double> storedWeight;
    std::optional<QString> storedText;
    void reportError(const QString& message) override { errors.append(message); }
    QStringList writes;
    QStringList errors;
};
