#pragma once
// One pupil of a conduct-grade window: names, sex, class number and the
// criteria table of the conduct-grade catalogue with the pupil's ratings.
//
// The criteria table has three kinds of rows, in catalogue order:
//   main-category row  (Kategorie, "", "")               result 0 to 4
//   sub-category row   (Kategorie, Unterkategorie, "")   result 0 to 4
//   criterion row      (Kategorie, Unterkategorie, SGN)  rating 0 to 5
// A criterion's rating is 0 (unrated) or 1 to 5 (5 best). A sub-category's
// result is 0 while none of its criteria is rated, else the weighted mean of
// its rated criteria mapped from 1..5 onto 1..4. A main category's result is
// the plain mean of its sub-category results above 0, and 0 while none is.
//
// The record tells its owner (the window) when the pupil changed and when a
// result changed; edited weights and criterion texts go to the catalogue
// (the sentence database, for every pupil). Without owner or catalogue it
// works alone and tells nobody. Key texts are compared ignoring case.
//
// No window code here: the printed sheet and the form read the same record.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a pupil record tells its window.
class SchuelerOwner {
public:
    virtual ~SchuelerOwner() = default;
    // The pupil has (true) or has no (false) unsaved changes.
    virtual void setDirty(bool dirty) = 0;
    // A category result changed: (main, "", value) or (main, sub, value).
    virtual void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) = 0;
};

// Where edited weights and criterion texts are stored for every pupil, and
// where the record reports an internal fault.
class KopfnotenCatalogue {
public:
    virtual ~KopfnotenCatalogue() = default;
    // True when the catalogue took the value; a refusal is told to the
    // teacher by the catalogue.
    virtual bool putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                                double weight) = 0;
    virtual bool putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                             const QString& text) = 0;
    // What the catalogue holds for a criterion now; none when it cannot say.
    virtual std::optional<double> storedGewicht(const QString& /*mainCat*/, const QString& /*subCat*/,
                                               const QString& /*group*/)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> storedSatz(const QString& /*mainCat*/, const QString& /*subCat*/,
                                              const QString& /*group*/)
    {
        return std::nullopt;
    }
    virtual void reportError(const QString& message) = 0;
};

class Schueler {
public:
    explicit Schueler(SchuelerOwner* owner = nullptr, KopfnotenCatalogue* catalogue = nullptr);

    // ---- The criteria table ----------------------------------------------------
    // Appends one row; its transfer flag is true. Tells nobody.
    void AddKNTableRow(int id, const QString& mainCat, const QString& subCat, const QString& group,
                       const QString& satz, double gewicht, double rating, bool editable);
    int rowCount() const { return int(KNIDCol.size()); }

    // The row of a key, -1 when there is none. A given main category and
    // sub-category limit the search to their own rows, so a sub-category name
    // used under two main categories finds the one asked for. Fields after
    // the last given one must be empty: (K, "", "") is K's main-category row,
    // (K, U, "") U's sub-category row. Three empty texts give row 0.
    int findIndex(const QString& mainCat, const QString& subCat, const QString& group) const;

    // Stores a rating (criterion) or result (category) and recomputes the
    // results above it; marks the pupil changed. A missing key: nothing.
    void setRating(const QString& mainCat, const QString& subCat, const QString& group, double value);
    // 0 when the key has no row.
    double getRating(const QString& mainCat, const QString& subCat, const QString& group) const;

    // The sub-categories of a main category, once each in table order, joined with "|".
    QString getSubCats2MainCat(const QString& mainCat) const;
    // The group numbers of a sub-category (or of a whole main category when
    // subCat is empty), in table order, joined with "|".
    QString getSGNs2Cat(const QString& mainCat, const QString& subCat) const;
    // The criterion text of the first row of that group number; empty when none.
    QString getSatz2SGN(const QString& group) const;

    void setName(const QString& name);
    void setVorname(const QString& vorname);
    void setGeschlecht(int geschlecht);
    void setKlasse(int klasse);
    QString getName() const { return name; }
    QString getVorname() const { return vorname; }
    int getGeschlecht() const { return geschlecht; }
    int getKlasse() const { return klasse; }
    // True once a class number was set (read from a document); the document
    // then writes it back.
    bool hasKlasse() const { return m_hasKlasse; }

    // ---- Grade digits ------------------------------------------------------------
    // One character per criterion row in table order: the school grade
    // 6 - rating for ratings 1 to 5, "0" for unrated.
    QString getKopfnotenString() const;
    // The group numbers of the criterion rows in the same order, joined with "|".
    QString getKopfnotenGroups() const;
    // Applies a grade-digit string position by position (white space around
    // it ignored): "1".."5" rate 5..1, anything else leaves the criterion
    // unrated; surplus characters are ignored. Then recomputes every result.
    void setKopfnoten(const QString& digits);
    // The same, each digit placed on the criterion of the group number at the
    // same position of `groups` ("|"-separated). Answers the number of
    // ratings (digits "1" to "5") whose group number is not in the table.
    int setKopfnotenByGroups(const QString& digits, const QString& groups);
    // The number of criterion rows.
    int criterionCount() const;

    // Recomputes a sub-category result (subCat given) or a main-category
    // result (subCat empty).
    void calcRating(const QString& mainCat, const QString& subCat);

    // Weight: stored, written to the catalogue on criterion rows, results
    // recomputed. A weight the catalogue refuses is not kept: the row goes
    // back to what the catalogue holds (or held), and the pupil is unchanged.
    void setGewicht(const QString& mainCat, const QString& subCat, const QString& group, double weight);
    double getGewicht(const QString& mainCat, const QString& subCat, const QString& group) const;

    void setOwnerDirty(bool dirty);
    void setOwnerListCellRating(const QString& mainCat, const QString& subCat, double value);

    // Transfer flag of a row (true when the key has no row); not a change of the pupil.
    void setUebernahme(const QString& mainCat, const QString& subCat, const QString& group, bool take);
    bool getUebernahme(const QString& mainCat, const QString& subCat, const QString& group) const;
    // Whether the criterion text may be edited (true when the key has no row).
    bool getSatzAenderbar(const QString& mainCat, const QString& subCat, const QString& group) const;
    // Criterion text: stored and written to the catalogue on criterion rows;
    // a text the catalogue refuses goes back as the weight does.
    void setSatz(const QString& mainCat, const QString& subCat, const QString& group, const QString& text);

    // The columns, row i in element i of each.
    QList<int> KNIDCol;
    QStringList KNMainCatsCol;
    QList<double> KNRatingCol;
    QStringList KNSatzgruppenCol;
    QStringList KNSubCatsCol;
    QStringList KNSatzCol;
    QList<double> KNGewichtCol;
    QList<bool> KNUebernahmeCol;
    QList<bool> KNSatzAenderbarCol;

    SchuelerOwner* pOwnerWindow = nullptr;
    KopfnotenCatalogue* pCatalogue = nullptr;

private:
    void recomputeAll();
    void applyDigit(int row, QChar digit);
    double subCategoryResult(const QString& mainCat, const QString& subCat) const;
    double mainCategoryResult(const QString& mainCat) const;

    QString name;
    int geschlecht = 0;
    int klasse = 0;
    QString vorname;
    bool m_hasKlasse = false;
};
