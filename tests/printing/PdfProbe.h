#pragma once
// Reads back a printed PDF with poppler's tools: the page count, each page's
// text, the words with their boxes, and a page rendered at 72 dpi (one pixel
// per point).

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <ostream>
#include <vector>

namespace pdf {

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One entry of pdfinfo's report ("Pages", "Title"); empty when it has none.
inline QString info(const QString& file, const QString& key)
{
    for (const QString& line : run("pdfinfo", {file}).split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

inline int pageCount(const QString& file)
{
    return info(file, "Pages").toInt();
}

// The text of every page, in reading order (pdftotext's raw order).
inline QStringList pageTexts(const QString& file)
{
    // Compatibility forms undo the ligatures ("fl" set as one glyph).
    QStringList pages = run("pdftotext", {"-raw", "-enc", "UTF-8", file, "-"})
                            .normalized(QString::NormalizationForm_KC)
                            .split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    QString text;
    QRectF box;  // in points, from the page's top left
};
struct Page {
    QSizeF size;
    std::vector<Word> words;
    // The words equal to `text`.
    std::vector<Word> find(const QString& text) const
    {
        std::vector<Word> found;
        for (const Word& w : words)
            if (w.text == text)
                found.push_back(w);
        return found;
    }
};

inline std::vector<Page> words(const QString& file)
{
    std::vector<Page> pages;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", "-enc", "UTF-8", file, "-"}));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == u"page") {
            pages.push_back({QSizeF(a.value("width").toDouble(), a.value("height").toDouble()), {}});
        } else if (xml.name() == u"word" && !pages.empty()) {
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            pages.back().words.push_back({xml.readElementText(), box});
        }
    }
    return pages;
}

// Page `page` (from 1) at 72 dpi.
inline QImage render(const QString& file, int page)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath("page");
    run("pdftoppm", {"-r", "72", "-png", "-singlefile", "-f", QString::number(page), "-l", QString::number(page),
                     file, stem});
    return QImage(stem + ".png");
}

// True when row y of `image` is dark from x0 to x1 (a drawn rule).
inline bool darkRow(const QImage& image, int y, int x0, int x1)
{
    for (int x = x0; x <= x1; ++x)
        if (qGray(image.pixel(x, y)) > 160)
            return false;
    return true;
}

}  // namespace pdf

// Texts in test failures as text, not as bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
