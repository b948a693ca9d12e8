// The toolbar page's selection border: colour chips, the custom colour
// button, the hex box, the thickness radios and the live preview.
#include "windows/settings/SettingsWindow.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledRectangle.h"
#include "core/settings/AppSettings.h"
#include "windows/colorpicker/ColorPickerWindow.h"
#include "windows/settings/SelectionBorderColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace Ostrane::Windows {
namespace {

using Colors = SelectionBorderColors;

} // namespace

// The layout wires the custom colour button, the hex box and the thickness
// buttons to their handlers; the line style pair redraws the preview here
// and saves through the window's own wiring.
void SettingsWindow::WireSelectionBorder()
{
    BuildSelectionColorChips();
    for (const QString& name :
         {QStringLiteral("RadSelectionBorderDashed"), QStringLiteral("RadSelectionBorderSolid")}) {
        if (QAbstractButton* radio = Radio(name))
            connect(radio, &QAbstractButton::toggled, this, [this] { UpdateSelectionBorderPreview(); });
    }
}

void SettingsWindow::OnSelectionBorderColorClick(QObject*)
{
    (void)OnSelectionBorderColorClickAsync();
}

void SettingsWindow::OnSelectionBorderHexKeyDown(QObject* sender, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    event->accept();
    CommitSelectionBorderHexInput();
    // The focus loss that follows commits nothing more.
    m_committingByKey = true;
    if (auto* box = qobject_cast<QWidget*>(sender))
        box->clearFocus();
    m_committingByKey = false;
}

void SettingsWindow::OnSelectionBorderHexLostFocus(QObject*)
{
    if (!m_committingByKey)
        CommitSelectionBorderHexInput();
}

void SettingsWindow::OnSelectionBorderThicknessCheckedChanged(QObject* sender)
{
    const auto* radio = qobject_cast<QAbstractButton*>(sender);
    if (m_loading || !radio || !radio->isChecked())
        return;
    UpdateSelectionBorderPreview();
    AutoSaveSettings();
}

void SettingsWindow::BuildSelectionColorChips()
{
    QWidget* panel = Control(QStringLiteral("PanelSelectionColorChips"));
    if (!panel || !panel->layout())
        return;
    qDeleteAll(m_selectionChips);
    m_selectionChips.clear();
    for (const Colors::Chip& chip : Colors::Palette()) {
        auto* button = new QPushButton(panel);
        Controls::StyleClasses::Set(button, QStringLiteral("colorTile"));
        button->setToolTip(chip.Name);
        button->setFixedSize(28, 28);
        auto* fill = new Controls::StyledRectangle(button);
        Controls::StyleClasses::Set(fill, QStringLiteral("colorTileFill"));
        fill->SetFill(QColor::fromRgba(chip.Argb | 0xFF000000u));
        fill->setGeometry(6, 6, 16, 16);
        fill->setAttribute(Qt::WA_TransparentForMouseEvents);
        const quint32 argb = chip.Argb;
        connect(button, &QPushButton::clicked, this, [this, argb] {
            UpdateSelectionBorderColorUi(argb, true);
            AutoSaveSettings();
        });
        panel->layout()->addWidget(button);
        m_selectionChips.append(button);
    }
    // The colour may have been shown before the chips existed.
    UpdateSelectionBorderColorUi(SelectionBorderColor(), false);
}

void SettingsWindow::UpdateSelectionBorderColorUi(quint32 argb, bool rewriteHex)
{
    m_selectionBorderColor = static_cast<int>(argb);
    if (auto* swatch = Control<Controls::ContinuousBorder>(QStringLiteral("BorderSelectionColorPreview")))
        swatch->SetBackground(Colors::ArgbToColor(argb));
    if (rewriteHex)
        SyncSelectionBorderHexText();
    const quint32 shown = Colors::OpaqueArgb(argb);
    for (qsizetype i = 0; i < m_selectionChips.size(); ++i)
        Controls::StyleClasses::Set(m_selectionChips[i], QStringLiteral("active"),
                                    Colors::Palette().value(i).Argb == shown);
    UpdateSelectionBorderPreview();
}

void SettingsWindow::SyncSelectionBorderHexText()
{
    QLineEdit* hex = Box(QStringLiteral("TxtSelectionBorderColorHex"));
    if (!hex)
        return;
    const bool previous = std::exchange(m_hexSync, true);
    hex->setText(Colors::FormatHex(Colors::ArgbToColor(SelectionBorderColor())));
    m_hexSync = previous;
}

void SettingsWindow::OnSelectionBorderHexChanged(QObject*)
{
    QLineEdit* hex = Box(QStringLiteral("TxtSelectionBorderColorHex"));
    if (m_hexSync || m_loading || !hex)
        return;
    // A preview while typing; nothing is saved.
    if (const std::optional<quint32> argb = Colors::TryParseHexInput(hex->text()))
        UpdateSelectionBorderColorUi(*argb, false);
}

void SettingsWindow::CommitSelectionBorderHexInput()
{
    QLineEdit* hex = Box(QStringLiteral("TxtSelectionBorderColorHex"));
    if (m_loading || !hex)
        return;
    const std::optional<quint32> argb = Colors::TryParseHexInput(hex->text());
    if (!argb) {
        SyncSelectionBorderHexText();
        return;
    }
    UpdateSelectionBorderColorUi(*argb, true);
    if (Colors::OpaqueArgb(*argb) != Colors::OpaqueArgb(static_cast<quint32>(m_settings->SelectionBorderColorArgb)))
        AutoSaveSettings();
}

QCoro::Task<void> SettingsWindow::OnSelectionBorderColorClickAsync()
{
    const QPointer<SettingsWindow> self(this);
    auto* anchor = Control(QStringLiteral("BtnSelectionBorderColor"));
    QCoro::Task<std::optional<QColor>> pick =
        ColorPickerWindow::PickAsync(this, Colors::ArgbToColor(SelectionBorderColor()), anchor);
    const std::optional<QColor> picked = co_await std::move(pick);
    if (!self || self->m_closed || !picked)
        co_return;
    self->UpdateSelectionBorderColorUi(picked->rgba(), true);
    self->AutoSaveSettings();
}

int SettingsWindow::ReadSelectionBorderThicknessFromUi() const
{
    for (int i = 0; i <= 5; ++i) {
        const QAbstractButton* radio = Radio(QStringLiteral("RadSelectionBorderThickness%1").arg(i));
        // The tag, not the position or the caption, holds the thickness.
        bool number = false;
        const int tag = radio ? radio->property("tag").toString().toInt(&number) : 0;
        if (radio && radio->isChecked() && number)
            return std::clamp(tag, 0, 5);
    }
    return 2;
}

void SettingsWindow::UpdateSelectionBorderThicknessUi(int thickness)
{
    const int wanted = std::clamp(thickness, 0, 5);
    const bool loading = std::exchange(m_loading, true);
    for (int i = 0; i <= 5; ++i) {
        QAbstractButton* radio = Radio(QStringLiteral("RadSelectionBorderThickness%1").arg(i));
        bool number = false;
        const int tag = radio ? radio->property("tag").toString().toInt(&number) : -1;
        if (radio && number && tag == wanted && !radio->isChecked())
            radio->setChecked(true);
    }
    m_loading = loading;
    UpdateSelectionBorderPreview();
}

void SettingsWindow::UpdateSelectionBorderPreview()
{
    auto* preview = Control<Controls::StyledRectangle>(QStringLiteral("PrevSelectionBorder"));
    if (!preview)
        return;
    const int thickness = ReadSelectionBorderThicknessFromUi();
    const QAbstractButton* solid = Radio(QStringLiteral("RadSelectionBorderSolid"));
    QColor colour = Colors::ArgbToColor(SelectionBorderColor());
    colour.setAlpha(255);
    const QVector<qreal> dashes = Colors::DashPattern(thickness, !(solid && solid->isChecked()));
    preview->SetStroke(colour, thickness, QList<qreal>(dashes.cbegin(), dashes.cend()));
}

} // namespace Ostrane::Windows
