#pragma once
// The main window. One instance for the whole run, made on first use and
// visible from then on; closing it only hides it (unless the application is
// quitting), and "Satzbausteine öffnen" shows the same instance again.

#include <QMainWindow>
#include <QPushButton>

#include "TargetDisplay.h"
#include <vector>

class ExtendedEditField;
class QLabel;
class QPushButton;
class QTabWidget;
namespace ui {
class Anchors;
}

class SentenceWindow : public QMainWindow, public TargetDisplay {
    Q_OBJECT
public:
    // The one main window, made (and shown) when none exists.
    static SentenceWindow& instance();
    static bool exists();
    // Tells App how to reach the main window.
    static void registerClass();

    QTabWidget* TabPanel1 = nullptr;
    QLabel* StaticText1 = nullptr;
    ExtendedEditField* PrenameEditField = nullptr;
    ExtendedEditField* CatNoEditField = nullptr;
    ExtendedEditField* SubNoEditField = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* TargetProcNameField = nullptr;

    // Menu handlers and menu update.
    bool _TransferMenuItem_Action();
    bool _PrintSentenceListItem_Action();
    // The Du form with which the sentence list was filled last.
    bool pCurrUseDu = false;
    bool _kFileMenuClose_Action();
    void Event_EnableMenuItems();
    // True when the close is refused (the window hides instead).
    bool Event_CancelClose();

    // Hands the active tab's text to the transfer.
    void DoTransfer();

    // TargetDisplay: the target label and the lock button.
    Kind targetDisplayKind() const override { return Kind::Main; }
    void ShowTargetProcessName() override;
    void ShowBusyGettingTargetName() override;
    QAbstractButton* LockBevelButton() override { return m_lockButton; }
    void LockBevelButton_Open();
    void LockBevelButton_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    ~SentenceWindow() override;

private:
    SentenceWindow();
    QPushButton* m_lockButton = nullptr;
    void AddMenuHandlers();
    void placeTabControls();
    QWidget* m_content = nullptr;
    ui::Anchors* m_anchors = nullptr;
    bool m_tabControlsPlaced = false;
    // Controls on a tab are declared in the content area's coordinates.
    struct TabControl {
        QWidget* control;
        int tab;
        QRect rect;
    };
    std::vector<TabControl> m_tabControls;
};
