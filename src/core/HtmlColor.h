#pragma once

#include "core/color/NamedColors.h"

#include <QColor>
#include <QLatin1StringView>
#include <QRgb>

namespace Ostrane::Core {

// A colour of copied markup as it was given: its ARGB value and, when it was
// written as a colour name, that name. Two colours are the same only when
// both agree, so "red" and "#FF0000" are two colours of one value.
class HtmlColor
{
public:
    constexpr HtmlColor() = default;

    static constexpr HtmlColor FromArgb(QRgb argb) { return HtmlColor(argb, {}); }
    static constexpr HtmlColor FromRgba(int red, int green, int blue, int alpha = 255)
    {
        return FromArgb(qRgba(red, green, blue, alpha));
    }
    static constexpr HtmlColor FromNamed(const NamedColors::Entry& entry) { return HtmlColor(entry.Argb, entry.Name); }

    constexpr QRgb Argb() const { return m_argb; }
    constexpr int Alpha() const { return qAlpha(m_argb); }
    constexpr int Red() const { return qRed(m_argb); }
    constexpr int Green() const { return qGreen(m_argb); }
    constexpr int Blue() const { return qBlue(m_argb); }
    QColor ToColor() const { return QColor::fromRgba(m_argb); }

    constexpr bool IsNamed() const { return !m_name.isEmpty(); }
    // The lower-case colour name; empty when given by numbers.
    constexpr QLatin1StringView Name() const { return m_name; }

    friend bool operator==(const HtmlColor& a, const HtmlColor& b)
    {
        return a.m_argb == b.m_argb && a.m_name == b.m_name;
    }
    friend bool operator!=(const HtmlColor& a, const HtmlColor& b) { return !(a == b); }

private:
    constexpr HtmlColor(QRgb argb, QLatin1StringView name)
        : m_argb(argb)
        , m_name(name)
    {}

    QRgb m_argb = 0xFF000000u;
    QLatin1StringView m_name;
};

} // namespace Ostrane::Core
