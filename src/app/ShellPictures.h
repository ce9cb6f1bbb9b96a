#pragma once
// The pictures of the shell's own windows, as images for their canvases.
#include <QImage>

#include "Pictures.h"

inline QImage shellPicture(const char* name)
{
    return Pictures::byName(QString::fromLatin1(name)).toImage();
}
