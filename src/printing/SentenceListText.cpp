/*
 * Turns the selected list rows into the database request and into the printout's text.
 * wantedSentences and appendBlocks both follow the rows' order, so found[k] must answer rows[k].
 * listOpening gives the start that appendBlocks extends.
 */
#include "SentenceListText.h"

#include <algorithm>

#include "TextFunctions.h"

namespace sentencelist {

std::vector<SentenceDatabase::SubCategoryAt> wantedSentences(const std::vector<ListedRow>& rows)
{
    std::vector<SentenceDatabase::SubCategoryAt> wanted;
    wanted.reserve(rows.size());
    for (const ListedRow& row : rows)
        wanted.push_back({row.superCategory, row.category, row.subCategory, row.classFrom});
    return wanted;
}

QString listOpening(const QString& today)
{
    return QStringLiteral("SATZLISTENDRUCK Quillmark") + text::kLineEnd + QStringLiteral("Datum: ") + today +
           text::kLineEnd + text::kLineEnd;
}

bool isHeading(QStringView line)
{
    return line.startsWith(u"Klasse: ") || line.startsWith(u"Stufe: ");
}

void appendBlocks(QString& text, const std::vector<ListedRow>& rows,
                  const std::vector<std::vector<SentenceDatabase::GradeSentences>>& found)
{
    // Only rows that have an answer are used; surplus rows or answers are ignored.
    const size_t n = std::min(rows.size(), found.size());
    // A list of some hundred thousand sentences: one allocation, not many.
    qsizetype size = text.size();
    for (size_t k = 0; k < n; ++k)
        for (const SentenceDatabase::GradeSentences& grade : found[k])
            size += grade.sentences.size() + 200;
    text.reserve(size);
    for (size_t k = 0; k < n; ++k) {
        const ListedRow& row = rows[k];
        const QString path =
            row.superCategory + QStringLiteral(" : ") + row.category + QStringLiteral(" : ") + row.subCategory;
        for (const SentenceDatabase::GradeSentences& grade : found[k]) {
            if (grade.sentences.isEmpty())
                continue;
            // These heading prefixes are exactly what isHeading tests, so the pages keep them with
            // the sentences below.
            text += QStringLiteral("Klasse: ") + QString::number(int(row.classFrom)) + QLatin1Char('-') +
                    QString::number(row.classTo) + QStringLiteral("  ") + path + text::kLineEnd +
                    QStringLiteral("Stufe: ") + QString::number(grade.grade) + text::kLineEnd + grade.sentences +
                    text::kLineEnd + text::kLineEnd;
        }
    }
}

}  // namespace sentencelist
