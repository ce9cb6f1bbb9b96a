#pragma once
// The pictures of the shell's own windows, as images for their canvases.
#include <QImage>

#include "App.h"
#include "Pictures.h"

inline QImage shellPicture(const char* name)
{
    if (!App::exists())
        return {};
    return Pictures::byName(QString::fromLatin1(name)).toImage();
}
