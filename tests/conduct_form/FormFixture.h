#pragma once
// An application object on fake services whose picture loader holds the
// form's grid picture, as the conduct-grade form needs it.

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "App.h"
#include "FakeServices.h"

class FormFixture : public ::testing::Test {
protected:
    fakes::Bundle fake;
    fakes::PictureLoader* pictures = fake.pictures;
    std::unique_ptr<App> app;
    QImage grid{QStringLiteral(QM_TEST_SOURCE_DIR "/resources/pictures/RasterKopfnotenformular1.png")};

    void SetUp() override
    {
        ASSERT_FALSE(grid.isNull());
        pictures->images[QStringLiteral("RasterKopfnotenformular1")] = grid;
        app = std::make_unique<App>(fake.take());
    }
};
