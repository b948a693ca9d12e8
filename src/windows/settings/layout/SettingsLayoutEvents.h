#pragma once

#include "windows/settings/layout/SettingsLayoutHandlers.h"

#include <QString>
#include <QStringList>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QWidget;

namespace Ostrane::Controls {
class ToolPopup;
}

namespace Ostrane::Windows {

// Connects an element's event to a layout handler and notes it on the
// element ("Click->OnCloseClick" in its "layoutEvents" property), so that
// the layout's outline shows every wired event.
class SettingsLayoutEvents
{
public:
    static constexpr const char* Property = "layoutEvents";

    using Plain = void (SettingsLayoutHandlers::*)(QObject*);
    using Key = void (SettingsLayoutHandlers::*)(QObject*, QKeyEvent*);
    using Pointer = void (SettingsLayoutHandlers::*)(QObject*, QMouseEvent*);
    using Typed = void (SettingsLayoutHandlers::*)(QObject*, TextInputEventArgs&);

    SettingsLayoutEvents() = delete;

    static void Click(QAbstractButton* button, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    static void TextChanged(QLineEdit* box, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    // A change of the chosen item's index.
    static void SelectionChanged(QComboBox* list, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    static void ScrollChanged(QScrollArea* viewer, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    // Every change of the checked state, both ways.
    static void CheckedChanged(QAbstractButton* button, SettingsLayoutHandlers& handlers, Plain handler,
                               const char* name);
    // Printable text a key press or an input method is about to insert,
    // before the box sees it; a handled input is dropped.
    static void TextInput(QLineEdit* box, SettingsLayoutHandlers& handlers, Typed handler, const char* name);
    static void LostFocus(QWidget* element, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    static void Closed(Controls::ToolPopup* popup, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    // Key presses, before the element's own handling; an accepted event
    // is consumed.
    static void KeyDown(QWidget* element, SettingsLayoutHandlers& handlers, Key handler, const char* name);
    static void GotFocus(QWidget* element, SettingsLayoutHandlers& handlers, Plain handler, const char* name);
    // Presses that reach the element itself (its children take theirs).
    static void PointerPressed(QWidget* element, SettingsLayoutHandlers& handlers, Pointer handler, const char* name);

    static QStringList Of(const QObject* element);

private:
    static void Note(QObject* element, const char* event, const char* handler);
};

} // namespace Ostrane::Windows
