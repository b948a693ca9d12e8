#pragma once

#include "themes/ListItemLook.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QListView;
class QPainter;

namespace Ostrane::Themes {

// The row looks of the paint a styled list box's viewport is running. Its
// rows share one look per set of states, so a paint matches each set
// against the rules once rather than once per row; each paint starts
// afresh, so a switch of variant, rules or classes shows on the next one.
// UI thread only.
class ListRowLooks : public QObject
{
public:
    // Each paint of the view's viewport starts a new set of looks.
    void Watch(QListView& view);
    void Forget(QListView& view);

    // The look of the item the option describes; a painter other than the
    // viewport's paint under way asks the rules directly.
    std::optional<ListItemLook> Of(const QStyleOption& option, const QWidget* widget, const QPainter* painter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_painting;
    QHash<QStringList, std::optional<ListItemLook>> m_looks;
};

} // namespace Ostrane::Themes
