#pragma once
// Qt's own texts in German: the file and print dialogs, the standard buttons
// and the shortcut names ("Strg+N"), whatever the desktop's language.

#include <QString>

class QCoreApplication;
class QTranslator;

namespace platform {

// The folder that holds Qt's translations ("qtbase_de.qm").
QString qtTranslationsFolder();

// Installs Qt's German translation into `app` from `folder` (default: Qt's
// own translations folder); the translator, owned by `app`, or null when the
// file is missing or unreadable, and Qt then speaks English.
QTranslator* installQtGermanTranslation(QCoreApplication& app, const QString& folder = QString());

}  // namespace platform
