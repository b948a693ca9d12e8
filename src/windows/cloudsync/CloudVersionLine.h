#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>

namespace Ostrane::Windows {

// What one line of the versions table shows, column by column.
struct CloudVersionLine
{
    // The item data role that carries it.
    static constexpr int Role = Qt::UserRole + 1;

    enum class Badge
    {
        None,
        Local, // "本机"
        Head,  // "当前云端"
    };

    QString Time;
    Badge Mark = Badge::None;
    // The version column's tooltip.
    QString TimeToolTip;
    QString Device;
    std::array<QString, 4> Cells;
    // The last line has no bottom border.
    bool Last = false;

    static QString BadgeText(Badge badge);
    // "一致" and "基准" are shown in the tertiary text brush.
    static bool IsSame(const QString& cell);
    // The texts in reading order, the badge's included.
    QStringList Texts() const;
};

} // namespace Ostrane::Windows

Q_DECLARE_METATYPE(Ostrane::Windows::CloudVersionLine)
