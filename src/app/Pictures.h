#pragma once
// The program's thirteen pictures, each behind an accessor with its name.
// A picture is loaded through the PictureLoader service of App::instance() on
// its first use and the same QPixmap is handed out from then on; a picture
// that was not found is a null pixmap and is asked for again at the next call.

#include <QPixmap>
#include <QString>
#include <map>

namespace platform {
class PictureLoader;
}

namespace Pictures {

// The slots of one application object: the loaded pictures by name.
class Slots {
public:
    // The picture `name`, loaded with `loader` while its slot is empty.
    const QPixmap& get(const QString& name, platform::PictureLoader& loader);

private:
    std::map<QString, QPixmap> m_slots;
};

// The names of the thirteen pictures, in the order of the accessors below.
const QStringList& names();
// The picture of that name through the slots of App::instance().
const QPixmap& byName(const QString& name);

const QPixmap& Action();                    // actions icon (gear)
const QPixmap& closeLock();                 // closed lock: the link lock is on
const QPixmap& openlock();                  // open lock: the link lock is off
const QPixmap& about_bg_hlq();              // about box backdrop, 484 x 238
const QPixmap& Qm11Schriftzug();            // the product's lettering, 373 x 46
const QPixmap& RasterKopfnotenformular1();  // conduct-grade form grid, 342 x 152
const QPixmap& reveal();                    // show-in-folder icon, 19 x 19
const QPixmap& uebernehmenicon();           // transfer icon
const QPixmap& warning();                   // warning sign, 48 x 48
const QPixmap& AddCart_small();             // add to the collect box
const QPixmap& Trash_small();               // empty the collect box
const QPixmap& Flag_D();                    // German flag
const QPixmap& Flag_CH();                   // Swiss flag

}  // namespace Pictures
