// The styled-text printer: every line is drawn exactly once, a block never
// holds more lines than fit its height, and a block too small for one line
// reports it instead of drawing nothing for ever.

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "StyledTextPrinter.h"
#include "TempDir.h"

namespace {

TEST(StyledTextPrinter, DrawsEveryLineOnceAcrossBlocksOfAnyHeight)
{
    QImage device(600, 800, QImage::Format_ARGB32);
    QTextDocument doc;
    QFont font;
    font.setPixelSize(11);
    doc.setDefaultFont(font);
    QStringList text;
    for (int i = 1; i <= 100; ++i)
        text << QStringLiteral("Zeile %1").arg(i);
    doc.setPlainText(text.join('\n'));
    // The heights run from small to large, so some runs split the 100 lines over many blocks and
    // others may end on a partly filled block.
    for (const int height : {14, 50, 200, 5000}) {
        StyledTextPrinter printer(doc, &device, 500);
        QPainter painter(&device);
        int blocks = 0, before = 0;
        while (!printer.atEnd()) {
            ASSERT_EQ(printer.drawBlock(painter, 0, 0, height), StyledTextPrinter::Outcome::Drawn) << height;
            // Each block reported as Drawn must add at least one line, so a Drawn result can never
            // stand for an empty block that would repeat for ever.
            EXPECT_GT(printer.linesDrawn(), before);
            before = printer.linesDrawn();
            ++blocks;
        }
        EXPECT_EQ(printer.linesDrawn(), 100);
        // Once every line is out, a further call reports AtEnd rather than Drawn or NoRoom.
        EXPECT_EQ(printer.drawBlock(painter, 0, 0, height), StyledTextPrinter::Outcome::AtEnd);
        // The expected block count is the rounded-up quotient of 100 lines over the lines that fit
        // one block. For example, three lines per block gives (100 + 2) / 3 = 34 blocks. std::max
        // keeps the divisor at least 1 when a block is shorter than one line spacing.
        const int perBlock = height / QFontMetrics(font, &device).lineSpacing();
        EXPECT_EQ(blocks, (100 + perBlock - 1) / std::max(1, perBlock)) << height;
    }
}

TEST(StyledTextPrinter, BlockWithoutRoomForOneLineDrawsNothingAndSaysSo)
{
    QImage device(600, 800, QImage::Format_ARGB32);
    QTextDocument doc;
    doc.setPlainText("Eine Zeile");
    StyledTextPrinter printer(doc, &device, 500);
    QPainter painter(&device);
    // Heights 3 and 0 are below one line, so NoRoom must leave the position unchanged; the later
    // call with 100 still draws the only line.
    EXPECT_EQ(printer.drawBlock(painter, 0, 0, 3), StyledTextPrinter::Outcome::NoRoom);
    EXPECT_EQ(printer.drawBlock(painter, 0, 0, 0), StyledTextPrinter::Outcome::NoRoom);
    EXPECT_EQ(printer.linesDrawn(), 0);
    EXPECT_EQ(printer.drawBlock(painter, 0, 0, 100), StyledTextPrinter::Outcome::Drawn);
    EXPECT_TRUE(printer.atEnd());
}

TEST(StyledTextPrinter, EmptyTextEndsAfterOneEmptyLine)
{
    QImage device(100, 100, QImage::Format_ARGB32);
    QTextDocument doc;
    StyledTextPrinter printer(doc, &device, 80);
    // An empty document still has one empty block with one line; printing
    // it draws one empty block and ends.
    QPainter painter(&device);
    EXPECT_FALSE(printer.atEnd());
    EXPECT_EQ(printer.drawBlock(painter, 0, 0, 50), StyledTextPrinter::Outcome::Drawn);
    EXPECT_TRUE(printer.atEnd());
    EXPECT_EQ(printer.linesDrawn(), 1);
}

TEST(StyledTextPrinter, LongLinesWrapAtTheWidth)
{
    QImage device(600, 800, QImage::Format_ARGB32);
    QTextDocument doc;
    doc.setPlainText(QString("Wort ").repeated(200));
    QPainter painter(&device);
    auto linesAt = [&](int width) {
        StyledTextPrinter printer(doc, &device, width);
        // With a huge block height the loop stops at the first non-Drawn result, and linesDrawn
        // then holds the total number of wrapped lines.
        while (printer.drawBlock(painter, 0, 0, 100000) == StyledTextPrinter::Outcome::Drawn) {
        }
        return printer.linesDrawn();
    };
    // The same 200 words laid into a narrower width must wrap into more lines.
    EXPECT_GT(linesAt(100), linesAt(500));
    EXPECT_GT(linesAt(500), 1);
}

TEST(StyledTextPrinter, PlainTextPrintsAsTheDocumentMadeFromIt)
{
    QFont font;
    font.setPixelSize(11);
    // A font without the signs below, so that a fallback font draws them.
    QFont narrow(QStringLiteral("Nimbus Sans"));
    narrow.setPixelSize(11);
    const QString texts[] = {
        "Erste Zeile\nzweite Zeile\n\nnach einer leeren Zeile\n",
        "Windows\r\nZeilenenden\rund alte\r\n\r\n",
        "",
        "\n",
        QString("Wort ").repeated(120) + "\nEnde",
        QString::fromUtf8("Pfeil → Haken ✓ Integral ∮ Stern ✶ Note ♫ – „gut“"),
    };
    // Each text is checked in both fonts: the default one and one that needs a fallback font for
    // the signs in the last text.
    for (const QFont& font : {font, narrow})
    for (const QString& text : texts) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setPlainText(text);
        // Both printers go through the same lambda, so each draws on an identical white device
        // from x 10 in 60-pixel blocks stacked downwards.
        auto draw = [&](auto&& makePrinter) {
            QImage device(400, 2000, QImage::Format_ARGB32);
            device.fill(Qt::white);
            QPainter painter(&device);
            StyledTextPrinter printer = makePrinter(&device);
            int top = 0;
            while (printer.drawBlock(painter, 10, top, 60) == StyledTextPrinter::Outcome::Drawn)
                top += 60;
            EXPECT_TRUE(printer.atEnd());
            return std::make_pair(device, printer.linesDrawn());
        };
        const auto styled = draw([&](QPaintDevice* d) { return StyledTextPrinter(doc, d, 300); });
        const auto plain = draw([&](QPaintDevice* d) { return StyledTextPrinter(text, font, d, 300); });
        EXPECT_EQ(plain.second, styled.second) << text.toStdString();
        // The images are compared pixel by pixel. The plain-text constructor must therefore lay
        // out empty text, CR/LF endings and wrapped lines exactly as a document filled by
        // setPlainText does.
        EXPECT_EQ(plain.first, styled.first) << text.toStdString();
    }
}

}  // namespace
