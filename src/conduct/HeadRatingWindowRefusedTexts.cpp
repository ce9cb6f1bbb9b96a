// Criterion texts of the conduct-grade window that the database refused:
// waiting in their cells, told at the foot of the window, kept for the next
// start and asked about before they go.
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "App.h"
#include "CustomListbox.h"
#include "HeadRatingWindow.h"
#include "RatingCells.h"
#include "SessionEnd.h"

namespace {

// Entries are one criterion when their keys match, texts aside; every add to m_refusedTexts first
// drops or updates one of the same key, so each criterion waits at most once.
bool sameCriterion(const keptcriteria::Text& a, const keptcriteria::Text& b)
{
    return a.mainCat == b.mainCat && a.subCat == b.subCat && a.group == b.group;
}

}  // namespace

void HeadRatingWindow::criterionTextEdited(const QString& mainCat, const QString& subCat, const QString& group,
                                           const QString& text)
{
    // The stored text comes from s now, but is used only for a new entry: an entry already waiting
    // keeps its first stored text.
    const keptcriteria::Text edited{mainCat, subCat, group, text, s->getSatz2SGN(group)};
    const auto waiting = std::find_if(m_refusedTexts.begin(), m_refusedTexts.end(),
                                      [&edited](const keptcriteria::Text& t) { return sameCriterion(t, edited); });
    // Typed back to what s holds, the edit needs no storing and its waiting entry goes.
    if (edited.text == edited.stored)
        m_refusedTexts.removeIf([&edited](const keptcriteria::Text& t) { return sameCriterion(t, edited); });
    else if (waiting != m_refusedTexts.end())
        waiting->text = text;  // compared, when written, with what was stored when she began
    else
        m_refusedTexts.append(edited);
    refusedTextsChanged();
}

void HeadRatingWindow::textRefused(const keptcriteria::Text& text)
{
    // The database is recorded only when the list was empty, so all waiting texts belong to the
    // first refusal's database; with none open it stays empty and keepRefusedTexts uses the one
    // open when it writes.
    if (m_refusedTexts.isEmpty())
        m_refusedTextsDatabase = App::instance().sentenceDatabase() ? App::instance().sentenceDatabase()->databaseFile()
                                                                    : QString();
    // The refused entry replaces any of its key, so its stored text wins and it moves to the
    // list's end.
    m_refusedTexts.removeIf([&text](const keptcriteria::Text& t) { return sameCriterion(t, text); });
    m_refusedTexts.append(text);
    refusedTextsChanged();
    // Kept at once: the program may end while the refusal is told.
    keepRefusedTexts(App::instance().recoveryFolder());
}

// An empty mainCat or subCat matches any value: ("", "") gives every waiting text, ("A", "") those
// of main category A in any sub-category.
QList<keptcriteria::Text> HeadRatingWindow::refusedTextsIn(const QString& mainCat, const QString& subCat) const
{
    QList<keptcriteria::Text> in;
    for (const keptcriteria::Text& t : m_refusedTexts)
        if ((mainCat.isEmpty() || t.mainCat == mainCat) && (subCat.isEmpty() || t.subCat == subCat))
            in.append(t);
    return in;
}

bool HeadRatingWindow::mayDropRefusedTexts(const QString& mainCat, const QString& subCat, const QString& staying)
{
    const QList<keptcriteria::Text> waiting = refusedTextsIn(mainCat, subCat);
    // Nothing waiting, or no s to write with, asks nothing and lets the caller go on.
    if (waiting.isEmpty() || !s)
        return true;
    QString texts;
    for (const keptcriteria::Text& t : waiting)
        texts += QStringLiteral("\n• „%1“ (gesichert ist „%2“)").arg(t.text, t.stored);
    App& app = App::instance();
    SessionEnd::Question question(this);
    const int answer = app.ShowMessageDialog(
        QStringLiteral("Kriterientext nicht gesichert!"),
        QStringLiteral("Ihre Änderung dieser Kriterientexte ist noch nicht in der Formulierungshilfen-Datenbank "
                       "gesichert (die Datenbank konnte nicht beschrieben werden, z. B. weil ein anderes Programm "
                       "sie gerade benutzt):\n") +
            texts + QStringLiteral("\n\nSoll sie jetzt gesichert werden? Gelingt das nicht, ") + staying,
        QStringLiteral("Sichern"), QStringLiteral("Verwerfen"), QStringLiteral("Abbrechen"), this);
    if (!question.answered())
        return false;  // the program ended meanwhile: the texts are kept as they are
    if (answer == 0) {
        discardRefusedTexts(waiting);
        return true;
    }
    if (answer == 1) {
        // A refusal is told by App; the texts not stored wait on.
        for (const keptcriteria::Text& t : waiting) {
            // If s holds the text after the write, criterionTextEdited removes its entry, else
            // updates it; the first text s does not hold stops the loop, so one refusal ends the
            // attempt.
            s->setSatz(t.mainCat, t.subCat, t.group, t.text);
            criterionTextEdited(t.mainCat, t.subCat, t.group, t.text);
            if (s->getSatz2SGN(t.group) != t.text)
                break;
        }
        // True only when nothing in the asked scope still waits; a partial store ends as a cancel.
        if (refusedTextsIn(mainCat, subCat).isEmpty())
            return true;
    }
    question.cancelled();
    return false;
}

bool HeadRatingWindow::storeRefusedTextsOfSelectedRows()
{
    const auto waits = [this](const RatingCell& cell) {
        return std::any_of(m_refusedTexts.cbegin(), m_refusedTexts.cend(), [&cell](const keptcriteria::Text& t) {
            return t.mainCat == cell.pMainCat && t.subCat == cell.pSubCat && t.group == cell.pSGN;
        });
    };
    bool waited = false;
    // Only selected rows whose RatingCell in column 3 has a waiting text are written; the result
    // tells whether any such row was found, stored or not.
    for (int row : KatListBox->selectedRows()) {
        const auto cell = std::dynamic_pointer_cast<RatingCell>(KatListBox->cellAt(row, 3));
        if (!cell || !waits(*cell))
            continue;
        waited = true;
        // As Return in the cell's editor: the text as the cell shows it is
        // written; a refusal is told, and the text waits on.
        KatListBox_CellAction(row, 0);
        if (waits(*cell))
            break;  // still refused: told once, not once per row
    }
    return waited;
}

void HeadRatingWindow::discardRefusedTexts(const QList<keptcriteria::Text>& texts)
{
    for (const keptcriteria::Text& t : texts) {
        m_refusedTexts.removeIf([&t](const keptcriteria::Text& w) { return sameCriterion(t, w); });
        const int row = KatListBox->findrow(t.mainCat, t.subCat, t.group);
        if (row >= 0 && s)
            KatListBox->setCellText(row, 0, s->getSatz2SGN(t.group));
    }
    refusedTextsChanged();
}

void HeadRatingWindow::refusedTextsChanged()
{
    // With nothing waiting, the countdown stops and the kept file, the recorded database and the
    // notice go.
    if (m_refusedTexts.isEmpty()) {
        m_keepTextsTimer->stop();
        m_keptTexts.remove();
        m_refusedTextsDatabase.clear();
        if (m_refusedTextsNotice) {
            m_refusedTextsNotice->hide();
            showFootLines();
        }
        return;
    }
    // Restarting on each change means a run of quick edits ends in one timeout after the last.
    m_keepTextsTimer->start(kKeepTextsDelayMs);
    if (!m_refusedTextsNotice)
        m_refusedTextsNotice = footLine("RefusedTextsNotice");
    QStringList lines;
    for (const keptcriteria::Text& t : m_refusedTexts)
        lines << QStringLiteral("Der Kriterientext „%1“ ist nicht gesichert: Ausdruck und Übernahme verwenden den "
                                "gesicherten Text „%2“. Return in seiner Zeile sichert ihn.")
                     .arg(t.text, t.stored);
    m_refusedTextsNotice->setText(lines.join(QLatin1Char('\n')));
    m_refusedTextsNotice->show();
    showFootLines();
}

void HeadRatingWindow::keepRefusedTexts(const QString& folder)
{
    if (m_refusedTexts.isEmpty())
        return;
    keptcriteria::Texts texts;
    texts.texts = m_refusedTexts;
    // Kept for the database they were typed for.
    texts.database = m_refusedTextsDatabase;
    // Entries added by criterionTextEdited alone, with no refusal since the list was last empty,
    // have no recorded database and are kept for the one open now.
    if (texts.database.isEmpty())
        if (const SentenceDatabase* db = App::instance().sentenceDatabase())
            texts.database = db->databaseFile();
    QString error;
    if (!keptcriteria::write(m_keptTexts, folder, texts, &error))
        qWarning("Quillmark: criterion texts not stored could not be kept for the next start: %s", qPrintable(error));
}
