#pragma once
// The two OK boxes: a header line, a body text, one button, a warning icon and
// a link button to the maker's home page. OKDialog is a movable modal window
// that can be resized; OKSheetDialog is the sheet, fixed in size. Return
// presses the OK button; Escape presses nothing. Each shows its whole text:
// a header or text longer than its place makes the box larger, as far as the
// screen allows; a text longer still scrolls.

#include <QDialog>

class QLabel;
class QPushButton;
namespace ui {
class PictureCanvas;
class Anchors;
}

class OKBox : public QDialog {
    Q_OBJECT
public:
    QLabel* HeaderText = nullptr;
    QLabel* SubText = nullptr;
    QPushButton* OKButton = nullptr;
    ui::PictureCanvas* Canvas1 = nullptr;
    QPushButton* BevelButton1 = nullptr;

    // Header and text always; the caption only when it is not empty.
    void fill(const QString& header, const QString& text, const QString& caption);

protected:
    struct Places {
        QSize window;
        QRect header, sub, ok, canvas, bevel;
    };
    OKBox(const Places& places, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    ui::Anchors* m_anchors = nullptr;

private:
    // Makes the box as large as its texts need (see above).
    void fitWholeText();
    void setBoxSize(const QSize& size);
};

class OKDialog : public OKBox {
    Q_OBJECT
public:
    explicit OKDialog(QWidget* parent = nullptr);
    void InitOKDialog(const QString& header, const QString& text, const QString& caption);
};

class OKSheetDialog : public OKBox {
    Q_OBJECT
public:
    // Built and filled, still invisible; App::ShowOKSheetDialog runs it.
    OKSheetDialog(const QString& header, const QString& text, const QString& caption,
                  QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
