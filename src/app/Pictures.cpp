/*
 * Keeps each application's pictures by name, loading a picture through the loader service the
 * first time it is asked for. byName routes every request to the slots of App::instance(), and
 * each named accessor is byName with a fixed name.
 */
#include "Pictures.h"

#include <QImage>
#include <QStringList>

#include "App.h"

namespace Pictures {

const QPixmap& Slots::get(const QString& name, platform::PictureLoader& loader)
{
    // operator[] adds an empty, null slot on the first lookup of a name, so the map gets an entry
    // for every name asked for, found or not. std::map keeps its nodes in place, so references
    // already returned stay valid.
    QPixmap& slot = m_slots[name];
    if (slot.isNull()) {
        const QImage image = loader.load(name);
        // A failed load leaves the slot null, so the next call tries the loader again.
        if (!image.isNull())
            slot = QPixmap::fromImage(image);
    }
    return slot;
}

const QStringList& names()
{
    // Built once, on the first call; the order follows the accessors below.
    static const QStringList list{
        QStringLiteral("Action"),         QStringLiteral("closeLock"),
        QStringLiteral("openlock"),       QStringLiteral("about_bg_hlq"),
        QStringLiteral("Qm11Schriftzug"), QStringLiteral("RasterKopfnotenformular1"),
        QStringLiteral("reveal"),         QStringLiteral("uebernehmenicon"),
        QStringLiteral("warning"),        QStringLiteral("AddCart_small"),
        QStringLiteral("Trash_small"),    QStringLiteral("Flag_D"),
        QStringLiteral("Flag_CH"),
    };
    return list;
}

const QPixmap& byName(const QString& name)
{
    App& app = App::instance();
    return app.pictureSlots().get(name, *app.services().pictures);
}

const QPixmap& Action() { return byName(QStringLiteral("Action")); }
const QPixmap& closeLock() { return byName(QStringLiteral("closeLock")); }
const QPixmap& openlock() { return byName(QStringLiteral("openlock")); }
const QPixmap& about_bg_hlq() { return byName(QStringLiteral("about_bg_hlq")); }
const QPixmap& Qm11Schriftzug() { return byName(QStringLiteral("Qm11Schriftzug")); }
const QPixmap& RasterKopfnotenformular1() { return byName(QStringLiteral("RasterKopfnotenformular1")); }
const QPixmap& reveal() { return byName(QStringLiteral("reveal")); }
const QPixmap& uebernehmenicon() { return byName(QStringLiteral("uebernehmenicon")); }
const QPixmap& warning() { return byName(QStringLiteral("warning")); }
const QPixmap& AddCart_small() { return byName(QStringLiteral("AddCart_small")); }
const QPixmap& Trash_small() { return byName(QStringLiteral("Trash_small")); }
const QPixmap& Flag_D() { return byName(QStringLiteral("Flag_D")); }
const QPixmap& Flag_CH() { return byName(QStringLiteral("Flag_CH")); }

}  // namespace Pictures
