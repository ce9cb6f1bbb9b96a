#pragma once
// The pages of the sentence-list printout: on every page a two-line header,
// a rule below it, the next block of the styled text, the page number and a
// rule above it. All measures derive from the margin M (40 points):
//
//   header        text at (M, M), 10 points, two lines
//   top rule      (M, 3M/2) to (W - M, 3M/2)
//   text block    (M, 2M), W - 2M wide, H - 4M high
//   page number   "Seite n" at (M, H - M/2), 10 points
//   bottom rule   (M, H - 3M/2) to (W - M, H - 3M/2)
//
// W and H are the printable page in points; y coordinates of texts are
// baselines.

#include <QColor>
#include <QString>
#include <functional>

class QFont;
class QTextDocument;
namespace platform {
class PrintJob;
}

namespace sentencelist {

struct PageSettings {
    int margin = 40;
    QString headerLine1;  // "Quillmark 11.5"
    QString headerLine2;  // the notice below it, indented by seven blanks
    QColor textColor = Qt::black;
};

struct PrintOutcome {
    enum Status { Printed, Empty, NoRoom, Cancelled };
    Status status = Empty;
    int pages = 0;
};

// Prints `text` into `job`, page after page, until it is used up; a block's
// heading lines never stand alone at the foot of a page. Before each
// page after the first `beforePage(n)` runs; answering false cancels the run.
// Empty when the text has no line (nothing is drawn); NoRoom when a page's
// text block cannot take even one line (the run stops there).
PrintOutcome printPages(platform::PrintJob& job, const QTextDocument& text, const PageSettings& settings,
                        const std::function<bool(int page)>& beforePage = {});
// The same for a plain text in one font.
PrintOutcome printPages(platform::PrintJob& job, const QString& text, const QFont& font,
                        const PageSettings& settings, const std::function<bool(int page)>& beforePage = {});

// Draws the header, both rules and the page number of page `page`.
void drawPageFrame(platform::PrintJob& job, const PageSettings& settings, int page);

}  // namespace sentencelist
