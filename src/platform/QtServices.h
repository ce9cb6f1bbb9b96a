#pragma once
#include <memory>

#include "Services.h"

class QFileDialog;

namespace platform {

// The real services of a desktop session (Qt on Linux).
Services makeQtServices();

// Where the preferences file is kept (the user's configuration folder); also
// before the application object exists.
QString preferencesFolder();

// Resources folder for a program at `programFolder`: the installed
// share/quillmark beside bin/, else the resources/ folder of the source tree.
QString findResourcesFolder(const QString& programFolder);

// The picture `name` from the folder of pictures: on a screen of twice the
// density or more, from its drawing at twice the size ("name@2x.png") where
// there is one (its device pixel ratio is then 2, so it shows at the same
// size, sharp), else from "name.png". A null image when there is none.
QImage loadPicture(const QString& folder, const QString& name, qreal devicePixelRatio);

// The open-file dialog of the Dialogs service: `title` in its title bar and
// `prompt` in a line above the file list (the prompt is the title when no
// title is given). Accepting it opens the chosen file.
std::unique_ptr<QFileDialog> makeOpenFileDialog(QWidget* parent, const QString& title, const QString& prompt,
                                                const QString& nameFilter, const QString& initialFolder);

}  // namespace platform
