#pragma once
// The conduct-grade window: one document window per pupil, any number of them
// beside the main window. Shows the shared menu bar, answers the save, print
// and transfer commands while it is in front, and asks before it closes with
// unsaved changes.

#include <QMainWindow>
#include <QPushButton>
#include <memory>

#include "AppWindows.h"
#include "Schueler.h"
#include "TargetDisplay.h"

class ExtendedEditField;
class QComboBox;
class QLabel;
class QPushButton;
namespace ui {
class Anchors;
}

class HeadRatingWindow : public QMainWindow,
                         public appwindows::PupilWindow,
                         public TargetDisplay,
                         public SchuelerOwner,
                         public KopfnotenCatalogue {
    Q_OBJECT
public:
    // Made visible, with an empty pupil; it deletes itself when closed.
    HeadRatingWindow();
    ~HeadRatingWindow() override;
    // Tells App how to make conduct-grade windows.
    static void registerClass();

    // The pupil has changes that are not saved.
    bool dirty = false;
    // The pupil document of this window; empty for a new pupil.
    QString f;
    // The pupil shown; made by init(), owned by the window.
    std::unique_ptr<Schueler> s;

    QLabel* StaticText1 = nullptr;
    ExtendedEditField* PrenameEditField = nullptr;
    QLabel* StaticText3 = nullptr;
    ExtendedEditField* NameEditField = nullptr;
    QLabel* StaticText2 = nullptr;
    QComboBox* SexPopupMenu = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* TargetProcNameField = nullptr;

    // appwindows::PupilWindow
    QWidget* widget() override { return this; }
    void setDocumentFile(const QString& path) override { f = path; }
    QString documentFile() const override { return f; }
    void openDocument(const QString& path) override;
    void initListBox() override;

    // Menu handlers, bound when the window is made.
    bool _kFileMenuSchuelersichern_Action();
    bool _kFileMenuDrucken_Action();
    bool _kFileMenuLeerformulardrucken_Action();
    bool _TransferMenuItem_Action();
    bool _kFileMenuSchuelersichernunter_Action();
    void Event_EnableMenuItems();
    // True keeps the window open.
    bool Event_CancelClose();

    // A new pupil record with its criteria table from the database; not dirty.
    void init();
    bool initKopfnotensaetzeTable();

    // SchuelerOwner
    void setDirty(bool value) override { dirty = value; }
    void refreshListCellRating(const QString& mainCat, const QString& subCat, double value) override;
    // KopfnotenCatalogue: the sentence database through App.
    void putGewicht2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                        double weight) override;
    void putSatz2SGN(const QString& mainCat, const QString& subCat, const QString& group,
                     const QString& text) override;
    void reportError(const QString& message) override;

    // Writes the pupil into f; false when there is no file or the write
    // failed (then told in German, and the window stays dirty).
    bool saveDocument();
    bool doSaveDocument();
    bool doSaveAsDocument();
    void DoTransfer();

    // TargetDisplay: the target label and the lock button.
    Kind targetDisplayKind() const override { return Kind::Pupil; }
    void ShowTargetProcessName() override;
    QAbstractButton* LockBevelButton() override { return m_lockButton; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void AddMenuHandlers();
    void showPupilInFields();
    QPushButton* m_lockButton = nullptr;
    QWidget* m_content = nullptr;
    ui::Anchors* m_anchors = nullptr;
};
