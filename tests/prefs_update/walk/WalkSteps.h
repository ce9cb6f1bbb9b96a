#pragma once
// Steps the walks of this folder share.
//
// Reaching a menu item of the main window as a teacher does: a click opens
// "Ablage", Right moves on menu by menu, a click on the last row chooses the
// last item. Neither "Voreinstellungen..." nor "Nach Aktualisierungen
// suchen..." has a shortcut or a mnemonic, and which row the keyboard chooses
// first in a menu depends on which edit items the focused control allows at
// that moment, so the walk finds each opened menu (a window of its own, see
// `x11::Session::waitForMenu`) and clicks into it.

#include <gtest/gtest.h>

#include "X11Session.h"

namespace walksteps {

// Chooses the last item of the menu `menu` places right of "Ablage" in the
// menu bar of `main` ("Bearbeiten" 1, "Spezial" 2, "Hilfe" 3).
inline void chooseLastItem(const x11::Session& x, const QString& main, int menu)
{
    ASSERT_TRUE(x.activate(main));
    x.click(main, {25, 10});
    QString opened = x.waitForMenu(main, -1);
    ASSERT_FALSE(opened.isEmpty()) << "\"Ablage\" did not open";
    // One key at a time, each menu awaited: the count is the menu's place.
    for (int i = 0; i < menu; ++i) {
        const int left = x.geometry(opened).x();
        x.key(QStringLiteral("Right"));
        opened = x.waitForMenu(main, left);
        ASSERT_FALSE(opened.isEmpty()) << "menu " << i + 1 << " did not open";
    }
    const QRect rows = x.geometry(opened);
    x.click(opened, {rows.width() / 2, rows.height() - 12});
}

// A picture of `window` once it is drawn (a window just shown is black at
// first); null after the time-out.
inline QImage drawnPicture(const x11::Session& x, const QString& window, int timeoutMs = 15000)
{
    QImage picture;
    const bool drawn = x11::Session::waitFor(
        [&] {
            picture = x.grab(window);
            if (picture.isNull())
                return false;
            const QRgb first = picture.pixel(0, 0);
            for (int y = 0; y < picture.height(); y += 3)
                for (int xx = 0; xx < picture.width(); xx += 3)
                    if (picture.pixel(xx, y) != first)
                        return true;
            return false;
        },
        timeoutMs);
    return drawn ? picture : QImage();
}

}  // namespace walksteps
