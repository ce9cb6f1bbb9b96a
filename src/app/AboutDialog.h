#pragma once
// The about box: the product's lettering over a backdrop, the running version
// with its build number and a button that opens the maker's home page. One
// instance at a time; closing it ends the instance and the next About command
// makes a new one. Not modal.

#include <QDialog>

class QLabel;
class QPushButton;
namespace ui {
class PictureCanvas;
}

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // The one instance, made invisible when none exists.
    static AboutDialog& instance();
    static bool exists();

    ui::PictureCanvas* Canvas1 = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QLabel* VersionInfoText = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AboutDialog();
    // Writes the version line once, when the instance is made.
    void Event_Open();
    QImage m_backdrop;
};
