#pragma once

#include <QBrush>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace Ostrane::Windows {

// Colours that code assigns to controls it builds at run time: looked up as
// theme brushes from a scope widget for its variant, else fixed fallback
// colours of that variant ("#RRGGBB" or "#AARRGGBB"). Every assignment is
// kept and assigned anew by Refresh, so it follows a variant switch; a
// target that was deleted meanwhile is skipped. UI thread only.
class ThemeBrushRegistry
{
public:
    struct Fallback
    {
        QString Light;
        QString Dark;
    };

    explicit ThemeBrushRegistry(const QWidget* scope);

    // The chat window's own fallbacks for the keys its code uses.
    static std::optional<Fallback> FallbackOf(const QString& key);

    QBrush Brush(const QString& key, const QString& light, const QString& dark) const;
    // Assigns the brush to the target's property (a colour property takes
    // the brush's colour) and keeps the assignment.
    void Set(QObject* target, const char* property, const QString& key, const QString& light, const QString& dark);
    void Refresh() const;
    void Clear() { m_registrations.clear(); }
    qsizetype Count() const { return m_registrations.size(); }

private:
    struct Registration
    {
        QPointer<QObject> Target;
        QByteArray Property;
        QString Key;
        QString Light;
        QString Dark;
    };

    static void Assign(QObject* target, const QByteArray& property, const QBrush& brush);

    const QWidget* m_scope;
    QList<Registration> m_registrations;
};

} // namespace Ostrane::Windows
