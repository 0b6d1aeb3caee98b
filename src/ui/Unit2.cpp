#include "Unit2.h"

#include "ApplyTexts.h"
#include "Controls.h"
#include "ErrorReport.h"
#include "UiStyle.h"
#include "Unit1.h"
#include "core/Calculator.h"
#include "core/IntText.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace lumeto {
namespace {

constexpr int ClientWidth = 183;
constexpr int ClientHeight = 165;

constexpr CaptionedBy Captions[] = {
    {"Edit2", "Label3"},
    {"Edit1", "Label4"},
};

// The size of the one readable file being dropped; nothing for folders, several files or
// anything else. Only the file's size is looked at, never its content.
std::optional<qint64> DroppedFileSize(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QFileInfo file(urls.front().toLocalFile());
    if (!file.isFile() || !file.isReadable())
        return std::nullopt;
    return file.size();
}

} // namespace

TForm2::TForm2(TForm1& main, CalculatorState& state)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main), state_(state)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    setFont(UiFont());
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    Label1 = MakeLabel(this, "Label1");
    Label2 = MakeLabel(this, "Label2");
    Label3 = MakeLabel(this, "Label3");
    Label4 = MakeLabel(this, "Label4");
    Edit2 = Make<QLineEdit>(this, "Edit2");
    Edit1 = Make<QLineEdit>(this, "Edit1");
    Button1 = Make<QPushButton>(this, "Button1");
    Button2 = Make<QPushButton>(this, "Button2");
    // The labels grow with their text from these corners.
    Label1->move(16, 16);
    Label2->move(16, 40);
    Label3->move(16, 64);
    Label4->move(16, 88);
    Edit2->setGeometry(112, 64, 57, 21);
    Edit1->setGeometry(48, 112, 121, 21);
    Button1->setGeometry(16, 140, 73, 21);
    Button2->setGeometry(96, 140, 73, 21);
    Edit1->setText(QStringLiteral("0"));
    // Neither button answers Enter: the user's ways out are the two buttons themselves.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The encoded file dropped anywhere on the dialog gives its size; the fields take no drops of
    // their own, so a dropped file's name never lands in them as text.
    setAcceptDrops(true);
    Edit2->setAcceptDrops(false);
    Edit1->setAcceptDrops(false);
    setTabOrder(Edit2, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button2Click(); }); });
    Edit2->installEventFilter(this);
    Edit1->installEventFilter(this);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (IsLeavingField(*event)) {
        if (watched == Edit2)
            Guarded(this, [this] { Edit2Exit(); });
        else if (watched == Edit1)
            Guarded(this, [this] { Edit1Exit(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Esc is not a way out of this dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFileSize(event->mimeData()))
        event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent* event)
{
    const auto size = DroppedFileSize(event->mimeData());
    if (!size)
        return;
    event->acceptProposedAction();
    // As if typed and left, so Tune can be pressed at once.
    Edit1->setText(QString::number(*size));
    Guarded(this, [this] { Edit1Exit(); });
}

void TForm2::Edit2Exit() { Edit2->setText(Text(IntToText(TextToIntDef(Edit2->text().toStdString(), 0)))); }

// The measured size goes through 64 bits so encodes above 2 GiB keep their size.
void TForm2::Edit1Exit() { Edit1->setText(Text(IntToText(TextToInt64Def(Edit1->text().toStdString(), 0)))); }

void TForm2::Button1Click()
{
    // A rate or a size of zero or below cannot come from a real encode.
    if (TextToIntDef(Edit2->text().toStdString(), 0) <= 0) {
        Edit2->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (TextToInt64Def(Edit1->text().toStdString(), 0) <= 0) {
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::int32_t lengthMin = TextToInt(main_.Edit1->text().toStdString());
    const std::int32_t audioKbps = TextToInt(main_.ComboBox2->currentText().toStdString());
    const std::int32_t videoKbps = TextToInt(Edit2->text().toStdString());
    const double measuredBytes = TextToFloat(Edit1->text().toStdString());
    TuneOverhead(state_, lengthMin, audioKbps, videoKbps, measuredBytes);
    accept();
}

void TForm2::Button2Click() { reject(); }

void OpenTuning(TForm1& main)
{
    CalculatorState& state = main.State();
    main.Recalculate();
    // Each run gets a fresh dialog, released when the run ends.
    auto dialog = std::make_unique<TForm2>(main, state);
    ApplyTexts(*dialog, TuningDialogTexts(), LanguageIndex(*main.ComboBox1), nullptr);
    NameInputsByCaptions(*dialog, Captions);

    // The dialog's frame is unknown until it is shown; it gets the same decorations as the
    // main window, so its outer size is its own plus the main window's frame.
    const QRect mainFrame = main.frameGeometry();
    const QSize dialogOuter = dialog->size() + (mainFrame.size() - main.size());
    dialog->move(mainFrame.left() + (mainFrame.width() - dialogOuter.width()) / 2,
                 mainFrame.top() + (mainFrame.height() - dialogOuter.height()) / 2);

    dialog->Label1->setText(dialog->Label1->text() + main.Edit1->text());
    dialog->Label2->setText(dialog->Label2->text() + main.ComboBox2->currentText());
    for (QLabel* l : {dialog->Label1, dialog->Label2, dialog->Label3, dialog->Label4})
        l->adjustSize();
    // Prefilled with what the kbit/s line shows, 0 when it shows "-".
    const auto bps = DisplayedBps(ComputeVideoBitrate(state));
    dialog->Edit2->setText(Text(IntToText(bps ? *bps / 1000 : 0)));
    dialog->Edit2->setFocus(Qt::OtherFocusReason);

    dialog->exec();

    main.Recalculate();
    main.SetModeFromRadioButtons();
}

} // namespace lumeto
