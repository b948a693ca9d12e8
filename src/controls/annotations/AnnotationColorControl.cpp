#include "controls/annotations/AnnotationColorControl.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>

namespace Ostrane::Controls {

const QList<QRgb>& AnnotationColorControl::PresetColors()
{
    static const QList<QRgb> colors{0xFFFF5555, 0xFFFFCC00, 0xFF77CC44, 0xFF0099FF, 0xFFFFFFFF, 0xFF999999, 0xFF000000};
    return colors;
}

AnnotationColorControl::AnnotationColorControl(QWidget* parent)
    : QWidget(parent)
    , m_customButton(new StyledButton)
    , m_colorPreview(new ContinuousBorder)
    , m_swatches(new QWidget)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_customButton->setObjectName(QStringLiteral("CustomButton"));
    StyleClasses::Set(m_customButton, QStringLiteral("swatch"));
    m_customButton->setToolTip(QStringLiteral("自定义颜色"));
    auto* cell = new QWidget;
    cell->setFixedSize(20, 20);
    auto* grid = new QGridLayout(cell);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* rainbow = new ContinuousBorder;
    rainbow->SetCornerRadius(CornerRadius(6));
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, QColor::fromRgba(0xFFFF4D4F));
    gradient.setColorAt(0.22, QColor::fromRgba(0xFFFFC53D));
    gradient.setColorAt(0.42, QColor::fromRgba(0xFF52C41A));
    gradient.setColorAt(0.62, QColor::fromRgba(0xFF13C2C2));
    gradient.setColorAt(0.8, QColor::fromRgba(0xFF2F54EB));
    gradient.setColorAt(1, QColor::fromRgba(0xFFEB2F96));
    rainbow->SetBackground(QBrush(gradient));
    grid->addWidget(rainbow, 0, 0);
    m_colorPreview->setObjectName(QStringLiteral("ColorPreview"));
    m_colorPreview->setFixedSize(15, 15);
    m_colorPreview->SetCornerRadius(CornerRadius(5));
    m_colorPreview->SetBackground(QColor::fromRgba(0xFF3388FF));
    m_colorPreview->SetBorderBrush(QColor::fromRgba(0xFFFFFFFF));
    m_colorPreview->SetBorderThickness(1);
    grid->addWidget(m_colorPreview, 0, 0, Qt::AlignCenter);
    m_customButton->SetContent(cell);
    connect(m_customButton, &QAbstractButton::clicked, this, [this] { emit CustomColorRequested(m_customButton); });
    layout->addWidget(m_customButton);

    m_swatches->setObjectName(QStringLiteral("Swatches"));
    auto* row = new QHBoxLayout(m_swatches);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const QRgb argb : PresetColors()) {
        auto* preset = new StyledButton;
        StyleClasses::Set(preset, QStringLiteral("swatch"));
        preset->setProperty("Tag", QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper());
        auto* chip = new ContinuousBorder;
        chip->setFixedSize(18, 18);
        chip->SetCornerRadius(CornerRadius(5));
        chip->SetBackground(QColor::fromRgba(argb));
        // White stays visible on light bars.
        if (argb == 0xFFFFFFFF) {
            chip->SetBorderBrush(QColor::fromRgba(0xFFD0D0D0));
            chip->SetBorderThickness(1);
        }
        preset->SetContent(chip);
        connect(preset, &QAbstractButton::clicked, this, [this, argb] { emit ColorSelected(QColor::fromRgba(argb)); });
        row->addWidget(preset);
        m_presets.append(preset);
    }
    layout->addWidget(m_swatches);
}

} // namespace Ostrane::Controls
