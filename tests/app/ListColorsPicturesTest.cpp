// List colours, file names and the picture accessors.
#include <gtest/gtest.h>

#include "App.h"
#include "FakeServices.h"

TEST(ListColors, ByKindAndAppearance)
{
    struct Case {
        bool dark;
        int kind;
        QColor color;
    };
    const Case cases[] = {
        {false, 1, QColor(250, 250, 230)}, {false, 2, QColor(230, 250, 230)}, {false, 0, QColor(230, 250, 230)},
        {false, -1, QColor(230, 250, 230)}, {false, 7, QColor(230, 250, 230)}, {true, 1, QColor(50, 50, 50)},
        {true, 2, QColor(35, 35, 35)},      {true, 0, QColor(35, 35, 35)},      {true, -1, QColor(35, 35, 35)},
    };
    fakes::Bundle fake;
    App app(fake.take());
    // One App throughout: a change of appearance shows at the very next call.
    for (const Case& c : cases) {
        fake.appearance->dark = c.dark;
        const QColor got = app.GetListColor(c.kind);
        EXPECT_EQ(got, c.color) << (c.dark ? "dark " : "light ") << c.kind;
        EXPECT_EQ(got.alpha(), 255);
    }
}

// Each case pairs a path with the name expected back: a bare file name comes back unchanged, and a
// full path gives its last component even when directories contain non-ASCII letters or an equals
// sign.
TEST(FileNames, LastComponentOfAPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Rurizazaririvuzezoz2010-Schweiz.rbd", "Rurizazaririvuzezoz2010-Schweiz.rbd"},
        {"/home/anna/Formulierungshilfen/Rurizazaririvuzezoz2010-Schweiz.rbd", "Rurizazaririvuzezoz2010-Schweiz.rbd"},
        {"Rodazizizaroveverid2010.avo", "Rodazizizaroveverid2010.avo"},
        {"/home/jürgen/a=b/Sätze.avo", "Sätze.avo"},
    };
    // Literals are UTF-8 bytes, so both sides go through QString::fromUtf8; otherwise the umlauts
    // would not compare equal.
    for (const auto& [path, name] : cases)
        EXPECT_EQ(App::GetFilenameFromPath(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

namespace {
// Opaque red ARGB32 image of the given size; tests tell pictures apart only by their size, never
// by content.
QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}
}  // namespace

// A picture is requested from the picture service on first access and then kept: the second call
// asks nothing and yields the same pixmap.
TEST(Pictures, LoadedOnceThenTheSameObject)
{
    fakes::Bundle fake;
    fake.pictures->images["closeLock"] = solid(16, 16);
    App app(fake.take());
    const QPixmap& first = Pictures::closeLock();
    const QPixmap& second = Pictures::closeLock();
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(16, 16));
    // Same address means the accessor hands out a reference to one stored pixmap; equal cacheKey
    // means both refer to the same pixel data.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(fake.pictures->requests, QStringList{"closeLock"});
}

// A null result is not stored: every call for a picture the service lacks asks again, while other
// pictures load normally.
TEST(Pictures, AMissingPictureIsAskedForAgainAtItsNextUse)
{
    fakes::Bundle fake;
    fake.pictures->images["openlock"] = solid(16, 16);
    App app(fake.take());
    EXPECT_TRUE(Pictures::warning().isNull());
    EXPECT_TRUE(Pictures::warning().isNull());
    EXPECT_FALSE(Pictures::openlock().isNull());  // the others still load
    EXPECT_EQ(fake.pictures->requests, (QStringList{"warning", "warning", "openlock"}));

    // The fake now has the picture, so the next request succeeds and its result is kept from then
    // on.
    fake.pictures->images["warning"] = solid(48, 48);  // now it is there
    EXPECT_EQ(Pictures::warning().size(), QSize(48, 48));
    Pictures::warning();
    // Two failed requests plus the one at the size check make three; the extra call just before
    // adds none, because the loaded pixmap is reused.
    EXPECT_EQ(fake.pictures->requests.count("warning"), 3);
}

// Calling every accessor once, in this order, must produce exactly the request list names()
// returns; so names() lists the accessors' names in this same order, thirteen in all.
TEST(Pictures, EachAccessorAsksForItsOwnName)
{
    using Accessor = const QPixmap& (*)();
    const Accessor accessors[] = {
        Pictures::Action,  Pictures::closeLock,       Pictures::openlock, Pictures::about_bg_hlq,
        Pictures::Qm11Schriftzug, Pictures::RasterKopfnotenformular1, Pictures::reveal,
        Pictures::uebernehmenicon, Pictures::warning, Pictures::AddCart_small, Pictures::Trash_small,
        Pictures::Flag_D,  Pictures::Flag_CH,
    };
    fakes::Bundle fake;
    App app(fake.take());
    for (Accessor a : accessors)
        a();
    EXPECT_EQ(fake.pictures->requests, Pictures::names());
    EXPECT_EQ(Pictures::names().size(), 13);
}

// The accessors are static, yet their slots belong to the App: once the first App is destroyed, a
// second App built on an empty fake gets a null flag and asks the service again.
TEST(Pictures, EachApplicationObjectHasItsOwnSlots)
{
    {
        fakes::Bundle fake;
        fake.pictures->images["Flag_D"] = solid(2, 2);
        App app(fake.take());
        EXPECT_FALSE(Pictures::Flag_D().isNull());
    }
    fakes::Bundle fake;
    App app(fake.take());
    EXPECT_TRUE(Pictures::Flag_D().isNull());
    EXPECT_EQ(fake.pictures->requests, QStringList{"Flag_D"});
}

#include "QtServices.h"

// With the real platform services, every name in names() must load a non-null picture of the
// listed pixel size; at() throws for a name missing from the map.
TEST(Pictures, AllThirteenShipWithTheProgram)
{
    const std::map<QString, QSize> sizes{
        {"Action", {16, 16}},          {"closeLock", {16, 16}},       {"openlock", {16, 16}},
        {"about_bg_hlq", {484, 238}},  {"Qm11Schriftzug", {373, 46}}, {"RasterKopfnotenformular1", {342, 152}},
        {"reveal", {19, 19}},          {"uebernehmenicon", {16, 16}}, {"warning", {48, 48}},
        {"AddCart_small", {16, 16}},   {"Trash_small", {16, 16}},     {"Flag_D", {25, 15}},
        {"Flag_CH", {15, 15}},
    };
    App app(platform::makeQtServices());
    // The count check stops early if names() and the map disagree in length, before any per-name
    // comparison.
    ASSERT_EQ(Pictures::names().size(), int(sizes.size()));
    for (const QString& name : Pictures::names()) {
        const QPixmap& picture = Pictures::byName(name);
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_EQ(picture.size(), sizes.at(name)) << name.toStdString();
    }
}

// The product's lettering and the about box stay sharp on a screen of one and
// a half or twice the density: drawn from pictures of twice the size, shown at
// the same size.
TEST(Pictures, TheLogoIsDrawnFromTwiceTheSizeOnADenseScreen)
{
    // Pictures are read from the pictures subfolder of the resources folder that the real services
    // report.
    const QString folder = platform::makeQtServices().paths->resourcesFolder() + "/pictures";
    const struct {
        const char* name;
        QSize size;
        bool sharper;  // drawn at twice the size as well
    } cases[] = {{"Qm11Schriftzug", {373, 46}, true}, {"about_bg_hlq", {484, 238}, true}, {"Action", {16, 16}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At ratio 1.0 every picture loads at its listed pixel size with a device pixel ratio of
        // 1.
        const QImage plain = platform::loadPicture(folder, c.name, 1.0);
        EXPECT_EQ(plain.size(), c.size);
        EXPECT_EQ(plain.devicePixelRatio(), 1.0);
        // A desktop scaled by one and a half shows the sharper picture too.
        for (const qreal ratio : {1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const QImage dense = platform::loadPicture(folder, c.name, ratio);
            // Worked case: the lettering at ratio 1.5 loads at 746x92 pixels, and its
            // device-independent size is still 373x46, so its pixel ratio is 2; the small icon
            // stays 16x16 with ratio 1.
            EXPECT_EQ(dense.size(), c.sharper ? c.size * 2 : c.size);
            EXPECT_EQ(dense.deviceIndependentSize().toSize(), c.size) << "shown at the same size";
        }
    }
}
