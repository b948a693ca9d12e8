#pragma once

#include "windows/settings/layout/SettingsLayoutEvents.h"

class QObject;

namespace Ostrane::Controls {
class StackPanel;
class StyledTextBox;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {
class SettingsLayoutHandlers;
}

// The contents of the interaction page's tab panels after the capture tab;
// scope holds their radio groups.
namespace Ostrane::Windows::SettingsLayout::InteractTabs {

void BuildSticker(Controls::StackPanel* panel, QObject* scope);
void BuildRecord(Controls::StackPanel* panel, QObject* scope, SettingsLayoutHandlers& handlers);
void BuildMatting(Controls::StackPanel* panel, QObject* scope);
// A number box's typed text, keys and focus loss, in the order they reach it.
void WireNumberBox(Controls::StyledTextBox* box, SettingsLayoutHandlers& handlers, SettingsLayoutEvents::Typed typed,
                   const char* typedName, SettingsLayoutEvents::Key key, const char* keyName,
                   SettingsLayoutEvents::Plain lost, const char* lostName);

} // namespace Ostrane::Windows::SettingsLayout::InteractTabs
