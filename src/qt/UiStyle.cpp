// SPDX-License-Identifier: MIT
#include "qt/UiStyle.h"

#include "ui/Application.h"
#include "ui/ControlTable.h"
#include "qt/QtText.h"
#include "qt/ListAccessible.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace lumeto {

QFont UiFont(int pixels)
{
    QFont font(ToQString(NarrowFace));
    font.setPixelSize(pixels);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void ApplyAppStyle(QApplication& app)
{
    QApplication::setApplicationName(ToQString(AppTitle));
    // The fixed layout is measured against one style; the desktop's choice must not move it.
    // Replacing a style that already is Fusion would only repolish every widget for nothing.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    app.setFont(UiFont());
    InstallListAccessibility();
}

} // namespace lumeto
