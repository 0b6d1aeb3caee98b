#include "ApplyTexts.h"

#include "core/Calculator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace lumeto {
namespace {

void SetCaption(QWidget& w, const QString& text, bool isRoot)
{
    if (isRoot)
        w.setWindowTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(&w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(&w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(&w))
        g->setTitle(text);
}

} // namespace

int LanguageIndex(const QComboBox& languageList)
{
    return languageList.findText(languageList.currentText(), Qt::MatchFixedString);
}

void ApplyTexts(QWidget& root, std::span<const TextEntry> texts, int language, CalculatorState* state)
{
    if (language < 0 || language >= LanguageCount)
        return;
    for (const TextEntry& e : texts) {
        const char* text = e.Text[language];
        switch (e.Role) {
        case TextRole::UninstallPrompt:
            if (state) state->UninstallPrompt = text;
            continue;
        case TextRole::BpsSuffix:
            if (state) state->BpsSuffix = text;
            continue;
        case TextRole::KbpsSuffix:
            if (state) state->KbpsSuffix = text;
            continue;
        default:
            break;
        }
        const bool isRoot = *e.Object == '\0';
        QWidget* target = isRoot ? &root : root.findChild<QWidget*>(QString::fromLatin1(e.Object));
        if (!target)
            continue;
        switch (e.Role) {
        case TextRole::Caption:
            SetCaption(*target, QString::fromUtf8(text), isRoot);
            break;
        case TextRole::VersionLine:
            SetCaption(*target,
                       QString::fromUtf8(text) + QString::fromUtf8(VersionText.data(), VersionText.size()) +
                           QStringLiteral(" - ") +
                           QString::fromUtf8(ContactAddress.data(), ContactAddress.size()),
                       false);
            break;
        case TextRole::Hint:
            target->setToolTip(QString::fromUtf8(text));
            break;
        default:
            break;
        }
    }
}

void NameInputsByCaptions(QWidget& root, std::span<const CaptionedBy> pairs)
{
    for (const CaptionedBy& p : pairs) {
        auto* input = root.findChild<QWidget*>(QString::fromLatin1(p.Input));
        auto* label = root.findChild<QLabel*>(QString::fromLatin1(p.Label));
        if (!input || !label)
            continue;
        label->setBuddy(input);
        // Captions end in ": " for the layout's sake; a reader need not say the space.
        input->setAccessibleName(label->text().trimmed());
    }
}

} // namespace lumeto
