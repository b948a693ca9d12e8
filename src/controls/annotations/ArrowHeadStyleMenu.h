#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QMenu;

namespace Ostrane::Controls {

class ArrowHeadSwatch;
class MenuEntry;

// The drop-down of the eleven arrow-head styles, each entry a live preview;
// the current one is drawn in the accent colour.
class ArrowHeadStyleMenu : public QObject
{
    Q_OBJECT

public:
    ArrowHeadStyleMenu(bool designedBody, bool doubleHead, QObject* parent = nullptr);
    ~ArrowHeadStyleMenu() override;

    static const QList<Core::Capture::Annotations::ArrowAnnotationStyle>& Styles();
    static QString DisplayName(Core::Capture::Annotations::ArrowAnnotationStyle style);
    // A 46 by 18 swatch.
    static ArrowHeadSwatch* BuildSwatch(Core::Capture::Annotations::ArrowAnnotationStyle style, bool designedBody,
                                        bool doubleHead);

    QMenu* Flyout() const { return m_flyout.get(); }
    const QList<MenuEntry*>& Items() const { return m_items; }
    const QList<ArrowHeadSwatch*>& Swatches() const { return m_swatches; }

    // Marks the entry of the style current and every other not current.
    void Sync(Core::Capture::Annotations::ArrowAnnotationStyle style);
    void HideIfOpen();

signals:
    void Picked(Core::Capture::Annotations::ArrowAnnotationStyle style);

private:
    std::unique_ptr<QMenu> m_flyout;
    QList<MenuEntry*> m_items;
    QList<ArrowHeadSwatch*> m_swatches;
};

} // namespace Ostrane::Controls
