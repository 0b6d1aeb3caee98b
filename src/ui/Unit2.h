#pragma once
// The tuning dialog: corrects the overhead from the bitrate and size of a real encode.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumeto {

class TForm1;
struct CalculatorState;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(TForm1& main, CalculatorState& state);

    void Edit2Exit();
    void Edit1Exit();
    void Button1Click();
    void Button2Click();

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit2;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TForm1& main_;
    CalculatorState& state_;
};

// The whole tuning run started by the main window's re-compressing button.
void OpenTuning(TForm1& main);

} // namespace lumeto
