// qm-type-field: two single-line fields in a window "Tippfeld", for the
// walks' own check of typing into a field and reading it back.
//
//   qm-type-field <file> [<drop>...]
//     "Erstes:" holds "Alt", "Zweites:" starts empty and has the focus.
//     Every change of the second field's text is written to <file>. Each
//     <drop> is a number n (the n-th character typed into the second field
//     is lost, as a key can be lost on a busy machine) or a letter (every
//     press of it is lost).
#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>
#include <QWidget>

namespace {

class LossyField : public QLineEdit {
public:
    LossyField(const QStringList& drops) : m_drops(drops) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
            ++m_typed;
            if (m_drops.contains(QString::number(m_typed)) || m_drops.contains(typed))
                return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    QStringList m_drops;
    int m_typed = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString outputPath = QString::fromLocal8Bit(argv[1]);
    QStringList drops;
    for (int i = 2; i < argc; ++i)
        drops << QString::fromLocal8Bit(argv[i]);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tippfeld"));
    auto* layout = new QFormLayout(&window);
    auto* first = new QLineEdit(QStringLiteral("Alt"));
    auto* second = new LossyField(drops);
    layout->addRow(QStringLiteral("Erstes:"), first);
    layout->addRow(QStringLiteral("Zweites:"), second);

    auto save = [&] {
        QSaveFile file(outputPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(second->text().toUtf8());
            file.commit();
        }
    };
    QObject::connect(second, &QLineEdit::textChanged, save);
    save();

    window.resize(320, 100);
    window.show();
    second->setFocus();
    return app.exec();
}
