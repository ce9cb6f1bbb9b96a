// Rows of the sentence list not stored: kept for the next start, which
// offers them.
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "App.h"
#include "KeptSentenceRows.h"
#include "SessionEnd.h"
#include "SentenceWindow.h"
#include "TabsLogic.h"
#include "TextFunctions.h"

namespace {

const QString kOfferTitle = QStringLiteral("Nicht gesicherte Formulierungen");

// The rows that differ from the rows read, as the teacher typed them.
QStringList changedRows(const keptrows::Rows& rows)
{
    const QStringList read = text::splitLines(rows.read);
    const QStringList now = rows.text.split(QLatin1Char('\r'));
    QStringList changed;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (!now.at(i).isEmpty() && now.at(i) != tabs::noDuSentencesNotice() && now.at(i) != read.value(i))
            changed << now.at(i);
    return changed;
}

QString placeText(const SentenceDatabase::SentencesPlace& place)
{
    QStringList names;
    for (const QString& name : {place.superCategory, place.category, place.subCategory})
        if (!name.isEmpty())
            names << name;
    QString where = names.join(QStringLiteral(" / "));
    if (where.isEmpty())
        where = place.categoryLine;
    return QStringLiteral("%1, Note %2, Klasse %3%4")
        .arg(where, place.grade, QString::number(place.classLevel),
             place.useDu ? QStringLiteral(" (Du-Form)") : QString());
}

}  // namespace

void SentenceWindow::keepUnstoredRows(const QString& folder)
{
    if (!IsSentenceListEditable() || !m_rowsPlace)
        return;
    ui::ListBox* list = SentenceListBox();
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->cellText(row, 0);
    // A row's editor still open: what it holds counts, unwritten.
    int edited = -1;
    if (const QLineEdit* editor = list->openEditor(&edited); editor && edited >= 0 && edited < rows.size())
        rows[edited] = editor->text();
    keptrows::Rows kept;
    kept.text = tabs::storedSentencesText(rows);
    if (kept.text == m_rowsStoredText)
        return;
    kept.place = *m_rowsPlace;
    kept.read = m_rowsRead;
    // Kept for the database the rows were read from, whichever is open now.
    kept.database = m_rowsDatabase.isEmpty() ? App::instance().databaseFileInUse() : m_rowsDatabase;
    QString error;
    if (!keptrows::write(m_keptRows, folder, kept, &error))
        qWarning("Quillmark: sentences not stored could not be kept for the next start: %s", qPrintable(error));
}

void SentenceWindow::forgetKeptRows()
{
    m_keepRowsTimer->stop();
    m_keptRows.remove();
}

void SentenceWindow::offerKeptRows(const QString& folder)
{
    QStringList unreadable;
    for (const std::shared_ptr<keptrows::Claim>& held : keptrows::claim(folder, &unreadable))
        offerKept(held->rows);
    App::instance().offerToSetAside(kOfferTitle, QStringLiteral("Diese aufbewahrten Formulierungen"), unreadable,
                                    this);
}

void SentenceWindow::offerKept(const keptrows::Rows& kept)
{
    App& app = App::instance();
    const QStringList changed = changedRows(kept);
    QString explanation =
        QStringLiteral("Das Programm wurde zuletzt beendet, ohne fragen zu können, während geänderte Formulierungen "
                       "noch nicht in der Formulierungshilfen-Datenbank gesichert waren (sie konnte nicht beschrieben "
                       "werden, z. B. weil ein anderes Programm sie gerade benutzte).\n\n") +
        placeText(kept.place) + QLatin1Char(':');
    for (const QString& row : changed)
        explanation += QStringLiteral("\n• ") + row;
    if (changed.isEmpty())
        explanation += QStringLiteral("\n(Zeilen gelöscht)");
    // A question: a database handed over meanwhile waits for the answer.
    SessionEnd::Question question(this);
    // Written only into the database they were typed for.
    const auto ownDatabaseOpen = [&kept] { return App::instance().belongsToDatabaseInUse(kept.database); };
    if (!ownDatabaseOpen()) {
        // Written only into the database they were typed for.
        explanation += QStringLiteral("\n\nSie gehören zur Formulierungshilfen-Datenbank „%1“, die jetzt nicht "
                                      "geöffnet ist. Mit „Später“ werden Sie beim nächsten Start wieder gefragt.")
                           .arg(QDir::toNativeSeparators(kept.database));
        if (app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Später"), QStringLiteral("Verwerfen"),
                                  QString(), this) == 0 &&
            question.answered())
            keptrows::remove(kept.file);
        return;
    }
    explanation += QStringLiteral("\n\nSollen sie jetzt gesichert werden? Mit „Später“ werden Sie beim nächsten "
                                  "Start wieder gefragt.");
    for (;;) {
        const int answer = app.ShowMessageDialog(kOfferTitle, explanation, QStringLiteral("Sichern"),
                                                 QStringLiteral("Verwerfen"), QStringLiteral("Später"), this);
        // Ended meanwhile, or another database in use since: the rows stay
        // kept for theirs.
        if (answer < 0 || !question.answered() || (answer == 1 && !ownDatabaseOpen()))
            return;
        if (answer == 0) {
            keptrows::remove(kept.file);
            return;
        }
        // A refusal is told by App, and the question comes again.
        const SentenceDatabase::WriteOutcome outcome = app.putSentencesIfUnchanged(kept.place, kept.read, kept.text);
        if (outcome.ok()) {
            keptrows::remove(kept.file);
            // The list shows that grade: it shows what is stored now.
            if (m_rowsPlace && *m_rowsPlace == kept.place && !IsSentenceListEditable()) {
                m_rowsRead = SentenceDatabase::sentencesAsRead(kept.text);
                showSentenceRows(m_rowsRead, kept.place.useDu);
            }
            return;
        }
        if (outcome.status == SentenceDatabase::WriteOutcome::Changed) {
            // Stored meanwhile by another program or another teacher: the
            // typed rows go to the collect box, as after any edit refused so.
            keptrows::remove(kept.file);
            if (!changed.isEmpty()) {
                ui::TextArea* box = SentenceFromListField();
                const QString text = changed.join(QLatin1Char('\n'));
                box->setText(box->text().isEmpty() ? text : box->text() + QLatin1Char('\n') + text);
                m_collectBoxHoldsRescue = true;
            }
            app.ShowMessageDialog(
                QStringLiteral("Formulierungen inzwischen geändert!"),
                QStringLiteral("Die Formulierungen dieser Note (%1) wurden inzwischen an anderer Stelle geändert. Ihre "
                               "Änderung wurde nicht gesichert, damit die andere Änderung nicht verloren geht. Ihr "
                               "geänderter Text steht in der Sammelbox unter der Liste: Bitte tragen Sie ihn dort, wo "
                               "er hingehört, noch einmal ein.")
                    .arg(placeText(kept.place)),
                QStringLiteral("OK"), QString(), QString(), this);
            return;
        }
    }
}
