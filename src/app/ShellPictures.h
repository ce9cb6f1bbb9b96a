#pragma once
// The pictures of the shell's own windows, loaded through the platform.
#include <QImage>

#include "App.h"

inline QImage shellPicture(const char* name)
{
    if (!App::exists())
        return {};
    return App::instance().services().pictures->load(QString::fromLatin1(name));
}
