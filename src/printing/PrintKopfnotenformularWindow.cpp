#include "PrintKopfnotenformularWindow.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "App.h"
#include "FittedLines.h"
#include "OneInstance.h"
#include "PrintFileNames.h"
#include "PrinterMessages.h"
#include "RatingBar.h"
#include "Schueler.h"
#include "WindowDialogs.h"

using namespace knform;

namespace {

ui::OneInstance<PrintKopfnotenformularWindow> g_form;

// Measures of the sheet, in points, besides those it shares with the form.
constexpr int kColumnPitch = 400;  // between main categories
constexpr int kTablePitch = 160;   // between sub-categories

// The printer runs at 72 dpi, so a point size is a size in painter units.
void setTextSize(QPainter& g, qreal size)
{
    QFont font = g.font();
    font.setPointSizeF(size);
    g.setFont(font);
}

void setBold(QPainter& g, bool bold)
{
    QFont font = g.font();
    font.setBold(bold);
    g.setFont(font);
}

// Lines one point wide in the colour in force.
void useLinePen(QPainter& g)
{
    g.setPen(QPen(g.pen().color(), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

qreal textWidth(const QPainter& g, const QString& text)
{
    return QFontMetricsF(g.font(), g.device()).horizontalAdvance(text);
}

// Draws `text` left-aligned in the box (left, top, room wide, height high)
// on `baseline`: smaller down to `smallest`, then on two lines down to
// kSmallestTwoLines, and only then cut with "…", so that no name runs under
// a bar and no criterion under the columns. The font in force stays as it
// was.
constexpr qreal kSmallestTwoLines = 5;
void drawFitted(QPainter& g, qreal left, qreal top, qreal room, qreal height, qreal baseline, const QString& text,
                qreal smallest)
{
    const sheettext::FittedLines fitted =
        sheettext::fit(g.font(), text, {room, height, smallest, kSmallestTwoLines}, g.device());
    sheettext::draw(g, fitted, left, top, baseline);
}

// Room left of a bar that starts at `barLeft` (its outline begins 3 further).
constexpr qreal kGapBeforeBar = 1;

// The top of a main category's name on two lines: below the title.
constexpr qreal kMainNameTop = 30;

// The bar's labels go below its outlines, clear of them, and end no lower
// than half a point below the bar's box (a table's first rule lies a point
// below a sub-category's bar): made smaller when the room needs it.
void placeLabelsBelowOutlines(QPainter& g, ratingbar::Geometry& bar, const QRect& box)
{
    if (bar.labels.isEmpty() || bar.outlines.isEmpty())
        return;
    int outlineBottom = 0;
    for (const QRect& outline : bar.outlines)
        outlineBottom = std::max(outlineBottom, outline.y() + outline.height());
    const qreal top = outlineBottom + 0.5;
    const qreal bottom = box.y() + box.height() + 0.5;
    QString all;
    for (const ratingbar::Label& label : bar.labels)
        all += label.text;
    QFont font = g.font();
    int baseline = 0;
    for (;;) {
        // The glyphs' outlines, not the screen's hinted pixels: the paper
        // must not depend on how the desktop is scaled.
        QPainterPath outline;
        outline.addText(0, 0, font, all);
        const QRectF ink = outline.boundingRect();
        // On the nearest whole point: the ink may then rise half a point
        // above `top`, to the outlines' bottom edge and no further.
        baseline = int(std::lround(top - ink.top()));
        if (baseline + ink.bottom() <= bottom || font.pointSizeF() <= 4)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    g.setFont(font);
    for (ratingbar::Label& label : bar.labels)
        label.baseline = baseline;
}

}  // namespace

PrintKopfnotenformularWindow& PrintKopfnotenformularWindow::instance()
{
    return g_form.get([] { return new PrintKopfnotenformularWindow; });
}

bool PrintKopfnotenformularWindow::exists()
{
    return g_form.exists();
}

PrintKopfnotenformularWindow::PrintKopfnotenformularWindow()
{
    setProperty("qmNoDocument", true);
}

void PrintKopfnotenformularWindow::PrintWindow(const Schueler& pupil, bool withData)
{
    platform::Printing& printing = *App::instance().services().printing;
    // The pupil's window holds the run: while its page set-up and print
    // dialogs are open nothing closes it, and its sheet is printed only
    // while the window still shows its pupil. (A pupil of no window is the
    // caller's; its messages stand above the window in front.)
    const WindowDialog run(dynamic_cast<QWidget*>(pupil.pOwnerWindow));
    const QPointer<QWidget> owner = run.window() ? run.window() : QApplication::activeWindow();
    std::optional<QPageLayout> setup = printing.defaultPageSetup();
    if (!setup) {
        printermessages::reportNoPrinter(owner);
        return;
    }
    setup->setOrientation(QPageLayout::Landscape);
    if (!printing.pageSetupDialog(*setup, nullptr) || !run.mayGoOn())
        return;
    const QString proposed = printfiles::conductSheetPdf(App::instance().services().paths->documentsFolder(),
                                                         pupil.getVorname(), pupil.getName(), withData);
    std::unique_ptr<platform::PrintJob> job =
        printermessages::openPrinterFromDialog(owner, printing, *setup, proposed);
    if (!job)
        return;
    if (!run.mayGoOn()) {
        job->abort();
        return;
    }
    if (App::instance().GetKopfnotenMainCats().isEmpty()) {
        // No catalogue: no blank sheet.
        job->abort();
        printermessages::reportNothingToPrint(
            owner, QStringLiteral("Die Datenbank enthält keine Kopfnoten-Kriterien. Es wurde nichts gedruckt."));
        return;
    }
    PrintSheet(job->painter(), pupil, withData);
    printermessages::finishPrintJob(owner, *job);
}

void PrintKopfnotenformularWindow::PrintSheet(QPainter& g, const Schueler& pupil, bool withData)
{
    const SheetContent sheet = readSheet(pupil, withData);
    g.setPen(Qt::black);
    for (int i = 0; i < sheet.mainCategories.size(); ++i) {
        const SheetMainCategory& main = sheet.mainCategories[i];
        const int h = i * kColumnPitch;
        if (i == 0) {
            setTextSize(g, kRowHeight * 4.0 / 5.0);
            QString title = QString::fromUtf8(kSheetTitle) + QLatin1Char(' ');
            if (withData)
                title += sheet.pupilName;
            g.drawText(QPointF(kTitleLeft, 27), title);
        }
        const qreal catSize = kRowHeight * 0.75;
        setTextSize(g, catSize);
        const qreal nameRoom = withData ? kMainBarLeft + 3 - kTableLeft - kGapBeforeBar : kColumnPitch - 2 * kTableLeft;
        drawFitted(g, h + kTableLeft, kMainNameTop, nameRoom, kTableTop - 1 - kMainNameTop, kTableTop - catSize + 2,
                   main.name, 9);
        if (withData)
            PrintRatingBar(g, h + kMainBarLeft, int(kTableTop - catSize - 6), kMainBarWidth, 14, main.result,
                           kBarSegments, int(catSize * 7 / 12));
        for (int j = 0; j < main.subCategories.size(); ++j)
            printTable(g, h + kTableLeft, kTableTop + j * kTablePitch, kTableWidth, kRowHeight,
                       main.subCategories[j], withData);
    }
}

void PrintKopfnotenformularWindow::PrintSubTable(QPainter& g, int x, int y, int w, int d, const Schueler& pupil,
                                                 const QString& mainCat, const QString& subCat, bool withData)
{
    printTable(g, x, y, w, d, readSubCategory(pupil, mainCat, subCat, withData), withData);
}

void PrintKopfnotenformularWindow::printTable(QPainter& g, int x, int y, int w, int d, const SheetSubCategory& sub,
                                              bool withData)
{
    const int t = x + w;
    const int n = int(sub.criteria.size());
    // The left edge of column c (1 "G", 2 to 6 the ratings 1 to 5).
    auto column = [&](int c) { return t - (7 - c) * d; };
    auto centred = [&](int c, qreal baseline, const QString& text) {
        g.drawText(QPointF(column(c) + (d - textWidth(g, text)) / 2, baseline), text);
    };

    setTextSize(g, d / 2.0 + 2);
    setBold(g, true);
    const qreal titleRoom = (withData ? x + 114 + 3 - kGapBeforeBar : column(1) - 2) - (x + 4);
    drawFitted(g, x + 4, y + 0.5, titleRoom, d - 1, y + d - 3, sub.name, 8.5);
    if (withData)
        PrintRatingBar(g, x + 114, y + 2, kSubBarWidth, kSubBarHeight, sub.result, kBarSegments,
                       int((d / 2.0 + 2) * 3 / 4));

    setTextSize(g, d / 2.0 + 1);
    setBold(g, true);
    const QString headings[] = {QStringLiteral("G"), QStringLiteral("--"), QStringLiteral("-"),
                                QStringLiteral("o"), QStringLiteral("+"),  QStringLiteral("++")};
    for (int c = 1; c <= 6; ++c)
        centred(c, y + d - 3, headings[c - 1]);
    setBold(g, false);

    for (int k = 1; k <= n; ++k) {
        const SheetCriterion& criterion = sub.criteria[k - 1];
        const qreal b = y + (k + 1) * d - 3;
        setTextSize(g, d / 2.0 + 1);
        drawFitted(g, x + 8, y + k * d + 0.5, column(1) - 2 - (x + 8), d - 1, b, criterion.text, 7);
        {
            // A weight such as 0.125 is set smaller to stay in its column
            // (a number is never cut).
            const QFont font = g.font();
            g.setFont(fitText(font, criterion.weight, d - 1, 5, g.device()).font);
            centred(1, b, criterion.weight);
            g.setFont(font);
        }
        if (withData && criterion.mark > 0) {
            setTextSize(g, d / 2.0 + 3);
            centred(criterion.mark + 1, b, QStringLiteral("X"));
        }
        // Rules and column lines reach the frame, which is one wider and
        // two higher than the rows.
        useLinePen(g);
        g.drawLine(QPointF(x, y + k * d), QPointF(t + 1, y + k * d));
    }
    const int bottom = y + (n + 1) * d + 2;
    useLinePen(g);
    for (int l = 1; l <= 6; ++l)
        g.drawLine(QPointF(t - l * d, y), QPointF(t - l * d, bottom));
    g.drawRect(QRectF(x, y, w + 1, bottom - y));
}

void PrintKopfnotenformularWindow::PrintRatingBar(QPainter& g, int x, int y, int w, int h, double value, int count,
                                                  int textSize)
{
    ratingbar::Geometry bar = ratingbar::geometry(ratingbar::Style::Sheet, QRect(x, y, w, h), value, count);
    setTextSize(g, textSize);
    placeLabelsBelowOutlines(g, bar, QRect(x, y, w, h));
    ratingbar::paint(g, bar);
    setTextSize(g, textSize);
}
