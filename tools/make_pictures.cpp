// Draws the program's thirteen pictures into resources/pictures/ as PNG files.
// Not run by the build: run it by hand (`cmake --build build --target pictures`)
// after changing a drawing, look at the result and commit the PNG files.
//
//   make_pictures <output folder>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// Small icons are drawn four times as large and scaled down, which gives clean
// edges at 16 pixels. Drawing coordinates are those of the final picture.
// A closed polygon through the given points.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QImage supersampled(int w, int h, const Draw& draw, int factor = 4)
{
    QImage big(w * factor, h * factor, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(factor, factor);
        draw(p);
    }
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// Pictures with exact pixel lines are drawn at their own size; `scale` 2
// draws the same picture for screens of twice the density.
QImage direct(int w, int h, const Draw& draw, const QColor& background = Qt::transparent, int scale = 1)
{
    QImage image(w * scale, h * scale, QImage::Format_ARGB32);
    image.fill(background);
    QPainter p(&image);
    p.scale(scale, scale);
    draw(p);
    return image;
}

QPen pen(const QColor& c, qreal width)
{
    QPen result(c, width);
    result.setCapStyle(Qt::RoundCap);
    result.setJoinStyle(Qt::RoundJoin);
    return result;
}

// ---- Locks --------------------------------------------------------------------

void drawLockBody(QPainter& p)
{
    QLinearGradient g(0, 7, 0, 15);
    g.setColorAt(0, QColor(247, 205, 90));
    g.setColorAt(1, QColor(205, 150, 30));
    p.setPen(pen(QColor(120, 84, 10), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2.5, 7.0, 11.0, 8.0), 1.6, 1.6);
    // keyhole
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 10));
    p.drawEllipse(QPointF(8.0, 10.3), 1.2, 1.2);
    p.drawRect(QRectF(7.5, 10.5, 1.0, 2.6));
}

QImage closeLock()
{
    return supersampled(16, 16, [](QPainter& p) {
        QPainterPath shackle;
        shackle.moveTo(4.8, 7.5);
        shackle.lineTo(4.8, 4.8);
        shackle.arcTo(QRectF(4.8, 1.5, 6.4, 6.4), 180, -180);
        shackle.lineTo(11.2, 7.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(110, 110, 118), 1.9));
        p.drawPath(shackle);
        drawLockBody(p);
    });
}

QImage openlock()
{
    return supersampled(16, 16, [](QPainter& p) {
        // The shackle is lifted and swung open to the right.
        QPainterPath shackle;
        shackle.moveTo(8.6, 7.5);
        shackle.lineTo(8.6, 3.9);
        shackle.arcTo(QRectF(8.6, 0.8, 5.8, 6.2), 180, -180);
        shackle.lineTo(14.4, 5.6);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(110, 110, 118), 1.9));
        p.drawPath(shackle);
        p.translate(-1.2, 0);
        drawLockBody(p);
    });
}

// ---- Gear -------------------------------------------------------------------------

QImage action()
{
    return supersampled(16, 16, [](QPainter& p) {
        const QPointF c(8, 8);
        const int teeth = 8;
        QPainterPath gear;
        for (int i = 0; i < teeth * 4; ++i) {
            // Each tooth: rise, top, fall, root.
            const double a = (i / double(teeth * 4)) * 2 * M_PI - M_PI / 2;
            const double r = (i % 4 == 1 || i % 4 == 2) ? 7.3 : 5.4;
            const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
            if (i == 0)
                gear.moveTo(pt);
            else
                gear.lineTo(pt);
        }
        gear.closeSubpath();
        gear.addEllipse(c, 2.2, 2.2);
        gear.setFillRule(Qt::OddEvenFill);
        QLinearGradient g(0, 0, 0, 16);
        g.setColorAt(0, QColor(120, 124, 132));
        g.setColorAt(1, QColor(70, 74, 82));
        p.setPen(pen(QColor(45, 48, 54), 0.6));
        p.setBrush(g);
        p.drawPath(gear);
    });
}

// ---- About box backdrop and lettering --------------------------------------------------

QImage aboutBackdrop(int scale = 1)
{
    const int w = 484, h = 238;
    return direct(w, h, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0.0, QColor(250, 251, 253));
        g.setColorAt(0.55, QColor(236, 241, 248));
        g.setColorAt(1.0, QColor(214, 225, 240));
        p.fillRect(0, 0, w, h, g);
        // A soft light from the upper left.
        QRadialGradient glow(QPointF(120, 40), 260);
        glow.setColorAt(0, QColor(255, 255, 255, 150));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(0, 0, w, h, glow);
        // Two gentle sweeps near the bottom, like strokes of a quill.
        for (int i = 0; i < 2; ++i) {
            QPainterPath sweep;
            const double y = h - 58 + i * 16;
            sweep.moveTo(-10, y + 30);
            sweep.cubicTo(w * 0.30, y - 18, w * 0.62, y + 40, w + 10, y - 6);
            p.setPen(QPen(QColor(120, 150, 195, i ? 40 : 60), i ? 10 : 16, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(sweep);
        }
    }, Qt::transparent, scale);
}

QImage wordmark(int scale = 1)
{
    const int w = 373, h = 46;
    return direct(w, h, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont name(QStringLiteral("P052"));
        name.setStyleHint(QFont::Serif);
        name.setBold(true);
        name.setItalic(true);
        name.setPixelSize(38);
        QFont number = name;
        number.setItalic(false);
        number.setPixelSize(34);

        const QString word = QStringLiteral("Quillmark");
        const QString version = QStringLiteral("11");
        const QFontMetricsF fmName(name), fmNumber(number);
        const double gap = 12;
        const double total = fmName.horizontalAdvance(word) + gap + fmNumber.horizontalAdvance(version);
        double x = (w - total) / 2;
        const double baseline = 36;

        QPainterPath text;
        text.addText(x, baseline, name, word);
        QLinearGradient blue(0, 6, 0, baseline);
        blue.setColorAt(0, QColor(40, 78, 140));
        blue.setColorAt(1, QColor(18, 42, 92));
        p.fillPath(text, blue);

        x += fmName.horizontalAdvance(word) + gap;
        QPainterPath digits;
        digits.addText(x, baseline, number, version);
        QLinearGradient orange(0, 8, 0, baseline);
        orange.setColorAt(0, QColor(245, 150, 40));
        orange.setColorAt(1, QColor(210, 100, 10));
        p.fillPath(digits, orange);

        // A fine underline from the Q to the end, as a quill would draw it.
        QPainterPath line;
        line.moveTo((w - total) / 2 + 14, 41.5);
        line.cubicTo(w * 0.4, 39.5, w * 0.7, 43.5, (w + total) / 2, 40.5);
        p.setPen(QPen(QColor(18, 42, 92, 150), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }, Qt::transparent, scale);
}

// ---- Conduct-grade form grid ------------------------------------------------------------

// One section of the form is 342 x 152. Its cells (weight and five ratings)
// start at the lefts 253, 268, 282, 297, 312, 327 and are 12 wide; its rows
// start at 17 + 15 r and are 14 high under a head row from 2 to 15. The lines
// run through the free pixels between them, so no text is ever crossed.
QImage formGrid()
{
    const int w = 342, h = 152;
    return direct(w, h, [&](QPainter& p) {
        const QColor line(150, 150, 150);
        const QColor strong(90, 90, 90);
        // A faint band behind the weight column.
        p.fillRect(QRect(252, 17, 14, h - 18), QColor(238, 238, 238));
        p.setPen(line);
        for (int y = 31; y < h; y += 15)  // between criterion rows, and the bottom
            p.drawLine(0, y, w - 1, y);
        for (int x : {251, 266, 281, 295, 310, 325})
            p.drawLine(x, 0, x, h - 1);
        p.setPen(strong);
        p.drawLine(0, 16, w - 1, 16);  // under the heads
        p.drawRect(0, 0, w - 1, h - 1);
    }, Qt::white);
}

// ---- Small icons ------------------------------------------------------------------------

QImage reveal()
{
    return supersampled(19, 19, [](QPainter& p) {
        // A folder with a magnifying glass in front of it.
        const QPainterPath folder = polygon({{1.5, 4.0}, {6.5, 4.0}, {8.0, 5.5},
                                             {15.5, 5.5}, {15.5, 14.5}, {1.5, 14.5}});
        QLinearGradient g(0, 4, 0, 15);
        g.setColorAt(0, QColor(128, 184, 238));
        g.setColorAt(1, QColor(62, 130, 204));
        p.setPen(pen(QColor(36, 88, 150), 0.8));
        p.setBrush(g);
        p.drawPath(folder);
        p.setPen(pen(QColor(255, 255, 255, 140), 0.8));
        p.drawLine(QPointF(2.3, 7.0), QPointF(14.7, 7.0));

        p.setPen(pen(QColor(50, 50, 55), 1.8));
        p.drawLine(QPointF(14.2, 14.2), QPointF(17.4, 17.4));
        p.setPen(pen(QColor(50, 50, 55), 1.2));
        p.setBrush(QColor(235, 245, 255, 220));
        p.drawEllipse(QPointF(11.6, 11.6), 3.4, 3.4);
    });
}

QImage transfer()
{
    return supersampled(16, 16, [](QPainter& p) {
        // A sheet of text with a green arrow leaving it to the right.
        p.setPen(pen(QColor(110, 110, 110), 0.8));
        p.setBrush(Qt::white);
        const QPainterPath sheet = polygon({{1.5, 1.5}, {7.5, 1.5}, {10.0, 4.0}, {10.0, 14.5}, {1.5, 14.5}});
        p.drawPath(sheet);
        p.setPen(pen(QColor(150, 150, 160), 0.8));
        for (double y : {5.0, 7.2, 9.4, 11.6})
            p.drawLine(QPointF(3.2, y), QPointF(y < 6 ? 6.5 : 8.4, y));

        const QPainterPath arrow = polygon({{6.0, 8.0}, {10.5, 8.0}, {10.5, 5.0}, {15.2, 9.5},
                                             {10.5, 14.0}, {10.5, 11.0}, {6.0, 11.0}});
        QLinearGradient g(0, 5, 0, 14);
        g.setColorAt(0, QColor(110, 200, 90));
        g.setColorAt(1, QColor(40, 140, 40));
        p.setPen(pen(QColor(25, 95, 25), 0.7));
        p.setBrush(g);
        p.drawPath(arrow);
    });
}

QImage warning()
{
    return supersampled(48, 48, [](QPainter& p) {
        const QPainterPath triangle = polygon({{24, 3.5}, {45, 42.5}, {3, 42.5}});
        QLinearGradient g(0, 4, 0, 43);
        g.setColorAt(0, QColor(255, 221, 87));
        g.setColorAt(1, QColor(245, 176, 20));
        QPen edge(QColor(150, 95, 0), 2.2);
        edge.setJoinStyle(Qt::RoundJoin);
        p.setPen(edge);
        p.setBrush(g);
        p.drawPath(triangle);
        // The exclamation mark.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 30, 10));
        const QPainterPath bar = polygon({{21.6, 15.0}, {26.4, 15.0}, {25.3, 31.0}, {22.7, 31.0}});
        p.drawPath(bar);
        p.drawEllipse(QPointF(24, 36.2), 2.5, 2.5);
    });
}

QImage addCart()
{
    return supersampled(16, 16, [](QPainter& p) {
        // Basket and handle.
        QPainterPath cart;
        cart.moveTo(0.8, 2.5);
        cart.lineTo(3.0, 2.5);
        cart.lineTo(4.8, 10.5);
        cart.lineTo(12.5, 10.5);
        p.setPen(pen(QColor(60, 64, 72), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cart);
        const QPainterPath basket = polygon({{3.5, 4.5}, {13.5, 4.5}, {12.5, 8.8}, {4.4, 8.8}});
        p.setPen(pen(QColor(60, 64, 72), 1.0));
        p.setBrush(QColor(200, 206, 216));
        p.drawPath(basket);
        p.setBrush(QColor(60, 64, 72));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(5.6, 13.0), 1.3, 1.3);
        p.drawEllipse(QPointF(11.5, 13.0), 1.3, 1.3);
        // A small green plus.
        p.setBrush(QColor(40, 150, 50));
        p.drawEllipse(QPointF(12.3, 3.7), 3.4, 3.4);
        p.setPen(pen(Qt::white, 1.3));
        p.drawLine(QPointF(10.6, 3.7), QPointF(14.0, 3.7));
        p.drawLine(QPointF(12.3, 2.0), QPointF(12.3, 5.4));
    });
}

QImage trash()
{
    return supersampled(16, 16, [](QPainter& p) {
        const QColor ink(60, 64, 72);
        // Lid with its handle.
        p.setPen(pen(ink, 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6.0, 1.2, 4.0, 2.0), 0.6, 0.6);
        p.setBrush(QColor(170, 176, 186));
        p.drawRoundedRect(QRectF(2.0, 3.0, 12.0, 2.0), 0.7, 0.7);
        // The bin, narrower at the bottom.
        const QPainterPath bin = polygon({{3.2, 5.6}, {12.8, 5.6}, {11.9, 14.8}, {4.1, 14.8}});
        QLinearGradient g(3, 0, 13, 0);
        g.setColorAt(0, QColor(215, 219, 226));
        g.setColorAt(1, QColor(175, 181, 192));
        p.setBrush(g);
        p.drawPath(bin);
        p.setPen(pen(ink, 0.8));
        for (double x : {6.0, 8.0, 10.0})
            p.drawLine(QPointF(x, 7.3), QPointF(x, 13.2));
    });
}

// ---- Flags ------------------------------------------------------------------------------

QImage flagGermany()
{
    // 5:3, three stripes of five pixels each.
    return direct(25, 15, [](QPainter& p) {
        p.fillRect(0, 0, 25, 5, QColor(0, 0, 0));
        p.fillRect(0, 5, 25, 5, QColor(221, 0, 0));
        p.fillRect(0, 10, 25, 5, QColor(255, 206, 0));
        p.setPen(QColor(0, 0, 0, 70));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, 24, 14);
    });
}

QImage flagSwitzerland()
{
    // Square; the cross's arms are a sixth longer than they are wide.
    return direct(15, 15, [](QPainter& p) {
        p.fillRect(0, 0, 15, 15, QColor(218, 41, 28));
        p.fillRect(6, 3, 3, 9, Qt::white);
        p.fillRect(3, 6, 9, 3, Qt::white);
        p.setPen(QColor(90, 0, 0, 90));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, 14, 14);
    });
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_pictures <output folder>\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        err << "cannot make " << out.path() << "\n";
        return 1;
    }
    const std::pair<const char*, QImage> pictures[] = {
        {"Action", action()},
        {"closeLock", closeLock()},
        {"openlock", openlock()},
        {"about_bg_hlq", aboutBackdrop()},
        {"Qm11Schriftzug", wordmark()},
        // The product's lettering and the about box for screens of twice the
        // density (the loader takes them there).
        {"about_bg_hlq@2x", aboutBackdrop(2)},
        {"Qm11Schriftzug@2x", wordmark(2)},
        {"RasterKopfnotenformular1", formGrid()},
        {"reveal", reveal()},
        {"uebernehmenicon", transfer()},
        {"warning", warning()},
        {"AddCart_small", addCart()},
        {"Trash_small", trash()},
        {"Flag_D", flagGermany()},
        {"Flag_CH", flagSwitzerland()},
    };
    for (const auto& [name, image] : pictures) {
        const QString path = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!image.save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
