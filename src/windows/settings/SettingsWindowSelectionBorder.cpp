// The selection border card of the toolbar page: the hexadecimal box, the
// thickness buttons, the line style pair and the mock border they redraw.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyledRectangle.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include <cctype>
#include <optional>

namespace Ostrane::Windows {
namespace {

// An optional "#" and 3, 6 or 8 hexadecimal digits (3 double each digit);
// an alpha of 0 counts as opaque.
std::optional<QRgb> ParseHexColour(const QString& input)
{
    QString digits = input.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return std::nullopt;
    }
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    bool ok = false;
    QRgb value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (digits.size() == 6 || qAlpha(value) == 0)
        value |= 0xFF000000u;
    return value;
}

QString HexText(QRgb argb)
{
    const QString text = qAlpha(argb) == 255 ? QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'))
                                             : QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
    return text.toUpper();
}

// A stored alpha of 0 shows opaque.
QRgb Shown(int stored)
{
    const auto argb = static_cast<QRgb>(stored);
    return qAlpha(argb) == 0 ? argb | 0xFF000000u : argb;
}

} // namespace

void SettingsWindow::OnSelectionBorderColorClick(QObject*)
{
    // The colour picker joins with the preset chips.
}

void SettingsWindow::OnSelectionBorderHexKeyDown(QObject* sender, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    event->accept();
    if (m_loading)
        return;
    CommitSelectionBorderHex();
    // The focus loss that follows commits nothing more.
    m_committingByKey = true;
    if (auto* box = qobject_cast<QWidget*>(sender))
        box->clearFocus();
    m_committingByKey = false;
}

void SettingsWindow::OnSelectionBorderHexLostFocus(QObject*)
{
    if (m_loading || m_committingByKey)
        return;
    CommitSelectionBorderHex();
}

void SettingsWindow::OnSelectionBorderHexChanged(QObject*)
{
    // Previewing a typed colour comes with the preset chips.
}

void SettingsWindow::OnSelectionBorderThicknessCheckedChanged(QObject* sender)
{
    const auto* button = qobject_cast<QAbstractButton*>(sender);
    if (m_loading || !button || !button->isChecked())
        return;
    UpdateSelectionBorderPreview();
    AutoSaveSettings();
}

void SettingsWindow::CommitSelectionBorderHex()
{
    auto* box = Control<QLineEdit>(QStringLiteral("TxtSelectionBorderColorHex"));
    if (!box)
        return;
    const std::optional<QRgb> colour = ParseHexColour(box->text());
    if (!colour) {
        UpdateSelectionBorderColorUi();
        return;
    }
    const bool changed = static_cast<QRgb>(m_selectionBorderColor) != *colour;
    m_selectionBorderColor = static_cast<int>(*colour);
    UpdateSelectionBorderColorUi();
    UpdateSelectionBorderPreview();
    if (changed)
        AutoSaveSettings();
}

void SettingsWindow::WireSelectionBorderStyle()
{
    for (const QString& name :
         {QStringLiteral("RadSelectionBorderDashed"), QStringLiteral("RadSelectionBorderSolid")}) {
        if (QAbstractButton* radio = Radio(name))
            connect(radio, &QAbstractButton::toggled, this, [this] { UpdateSelectionBorderPreview(); });
    }
}

void SettingsWindow::UpdateSelectionBorderColorUi()
{
    const QRgb colour = Shown(m_selectionBorderColor);
    if (auto* box = Control<QLineEdit>(QStringLiteral("TxtSelectionBorderColorHex")))
        box->setText(HexText(colour));
    if (auto* preview = Control<Controls::ContinuousBorder>(QStringLiteral("BorderSelectionColorPreview")))
        preview->SetBackground(QColor::fromRgba(colour));
}

void SettingsWindow::UpdateSelectionBorderPreview()
{
    auto* border = Control<Controls::StyledRectangle>(QStringLiteral("PrevSelectionBorder"));
    if (!border)
        return;
    int thickness = 2;
    for (int i = 0; i <= 5; ++i) {
        if (const QAbstractButton* radio = Radio(QStringLiteral("RadSelectionBorderThickness%1").arg(i));
            radio && radio->isChecked())
            thickness = radio->property("tag").toString().toInt();
    }
    const QAbstractButton* solid = Radio(QStringLiteral("RadSelectionBorderSolid"));
    border->SetStroke(QColor::fromRgba(Shown(m_selectionBorderColor)));
    border->SetStrokeThickness(thickness);
    // The overlay dashes 12 on 6 pixels; a pen's dashes count in its widths.
    const bool dashed = thickness > 0 && !(solid && solid->isChecked());
    border->SetStrokeDashArray(dashed ? QList<qreal>{12.0 / thickness, 6.0 / thickness} : QList<qreal>{});
}

} // namespace Ostrane::Windows
