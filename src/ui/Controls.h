#pragma once
// Small helpers both windows build their controls with.

#include <QLabel>
#include <QString>

#include <string_view>

namespace lumeto {

template <typename W>
W* Make(QWidget* parent, const char* name)
{
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = Make<QLabel>(parent, name);
    // Captions start at the top of their box, as the layouts were drawn.
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

inline QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace lumeto
