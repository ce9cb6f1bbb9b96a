#include "QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QDate>
#include <QMessageBox>
#include <QPalette>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include "ProcessScriptRunner.h"
#include "QtHttp.h"

namespace platform {
namespace {

class QtPaths final : public Paths {
public:
    QString preferencesFolder() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    QString resourcesFolder() const override { return findResourcesFolder(programFolder()); }
    QString programFolder() const override { return QCoreApplication::applicationDirPath(); }
    QString workingDirectory() const override { return QDir::currentPath(); }
};

class QtAppearance final : public Appearance {
public:
    bool isDark() const override
    {
        return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }
};

class FilePictureLoader final : public PictureLoader {
public:
    explicit FilePictureLoader(const Paths& paths) : m_paths(paths) {}
    QImage load(const QString& name) override
    {
        return QImage(m_paths.resourcesFolder() + "/pictures/" + name + ".png");
    }

private:
    const Paths& m_paths;
};

class QtDialogs final : public Dialogs {
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
    QString openFile(QWidget* parent, const QString& title, const QString& prompt,
                     const QString& nameFilter, const QString& initialFolder) override
    {
        QFileDialog dialog(parent, title.isEmpty() ? prompt : title, initialFolder, nameFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!prompt.isEmpty())
            dialog.setLabelText(QFileDialog::Accept, QObject::tr("Öffnen"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }
    QString saveFile(QWidget* parent, const QString& title, const QString& nameFilter,
                     const QString& defaultName) override
    {
        return QFileDialog::getSaveFileName(parent, title, defaultName, nameFilter);
    }
    void plainMessage(const QString& text) override
    {
        QMessageBox box;
        box.setText(text);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

class QtSound final : public Sound {
public:
    void beep() override { QApplication::beep(); }
};

class QtRandom final : public Random {
public:
    double uniform() override { return QRandomGenerator::global()->generateDouble(); }
};

class QtClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class QtDesktop final : public Desktop {
public:
    bool openUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
    bool showFolder(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

class QtInputState final : public InputState {
public:
    bool optionKeyDown() const override
    {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }
    bool mouseButtonDown() const override { return QGuiApplication::mouseButtons() != Qt::NoButton; }
};

class QtClock final : public Clock {
public:
    QString todayLong() const override
    {
        return QLocale(QLocale::German, QLocale::Germany).toString(QDate::currentDate(), QLocale::LongFormat);
    }
};

class QtDrags final : public Drags {
public:
    void drag(QWidget* source, QMimeData* data) override
    {
        auto* drag = new QDrag(source);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
};

}  // namespace

QString findResourcesFolder(const QString& programFolder)
{
    const QDir dir(programFolder);
    for (const QString& candidate : {QStringLiteral("../share/quillmark"), QStringLiteral("resources"),
                                     QStringLiteral("../resources"), QStringLiteral("../../resources")}) {
        if (QFileInfo(dir.filePath(candidate + "/pictures")).isDir())
            return QDir::cleanPath(dir.filePath(candidate));
    }
#ifdef QM_SOURCE_RESOURCES
    return QStringLiteral(QM_SOURCE_RESOURCES);
#else
    return dir.filePath(QStringLiteral("resources"));
#endif
}

Services makeQtServices()
{
    Services s;
    s.paths = std::make_unique<QtPaths>();
    s.appearance = std::make_unique<QtAppearance>();
    s.pictures = std::make_unique<FilePictureLoader>(*s.paths);
    s.dialogs = std::make_unique<QtDialogs>();
    s.sound = std::make_unique<QtSound>();
    s.random = std::make_unique<QtRandom>();
    s.clipboard = std::make_unique<QtClipboard>();
    s.scripts = std::make_unique<ProcessScriptRunner>(*s.paths);
    s.desktop = std::make_unique<QtDesktop>();
    s.input = std::make_unique<QtInputState>();
    s.clock = std::make_unique<QtClock>();
    s.http = std::make_unique<QtHttp>();
    s.drags = std::make_unique<QtDrags>();
    return s;
}

}  // namespace platform
