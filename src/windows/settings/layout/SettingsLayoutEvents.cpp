#include "windows/settings/layout/SettingsLayoutEvents.h"

#include "controls/ToolPopup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace Ostrane::Windows {
namespace {

// Hands one event type of its parent to a callback, which may consume it.
class EventTap : public QObject
{
public:
    EventTap(QWidget* element, QEvent::Type type, std::function<bool(QEvent*)> callback)
        : QObject(element)
        , m_type(type)
        , m_callback(std::move(callback))
    {
        element->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == m_type)
            return m_callback(event);
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent*)> m_callback;
};

} // namespace

void SettingsLayoutEvents::Note(QObject* element, const char* event, const char* handler)
{
    QStringList events = Of(element);
    events.append(QString::fromLatin1(event) + QStringLiteral("->") + QString::fromLatin1(handler));
    element->setProperty(Property, events);
}

QStringList SettingsLayoutEvents::Of(const QObject* element)
{
    return element->property(Property).toStringList();
}

void SettingsLayoutEvents::Click(QAbstractButton* button, SettingsLayoutHandlers& handlers, Plain handler,
                                 const char* name)
{
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [&handlers, handler, button] { (handlers.*handler)(button); });
    Note(button, "Click", name);
}

void SettingsLayoutEvents::TextChanged(QLineEdit* box, SettingsLayoutHandlers& handlers, Plain handler,
                                       const char* name)
{
    QObject::connect(box, &QLineEdit::textChanged, box, [&handlers, handler, box] { (handlers.*handler)(box); });
    Note(box, "TextChanged", name);
}

void SettingsLayoutEvents::SelectionChanged(QComboBox* list, SettingsLayoutHandlers& handlers, Plain handler,
                                            const char* name)
{
    QObject::connect(list, &QComboBox::currentIndexChanged, list,
                     [&handlers, handler, list] { (handlers.*handler)(list); });
    Note(list, "SelectionChanged", name);
}

void SettingsLayoutEvents::ScrollChanged(QScrollArea* viewer, SettingsLayoutHandlers& handlers, Plain handler,
                                         const char* name)
{
    const auto changed = [&handlers, handler, viewer] { (handlers.*handler)(viewer); };
    QObject::connect(viewer->verticalScrollBar(), &QScrollBar::valueChanged, viewer, changed);
    QObject::connect(viewer->horizontalScrollBar(), &QScrollBar::valueChanged, viewer, changed);
    Note(viewer, "ScrollChanged", name);
}

void SettingsLayoutEvents::CheckedChanged(QAbstractButton* button, SettingsLayoutHandlers& handlers, Plain handler,
                                          const char* name)
{
    QObject::connect(button, &QAbstractButton::toggled, button,
                     [&handlers, handler, button] { (handlers.*handler)(button); });
    Note(button, "IsCheckedChanged", name);
}

void SettingsLayoutEvents::TextInput(QLineEdit* box, SettingsLayoutHandlers& handlers, Typed handler, const char* name)
{
    const auto offer = [&handlers, handler, box](const QString& text) {
        TextInputEventArgs args{text};
        (handlers.*handler)(box, args);
        return args.Handled;
    };
    new EventTap(box, QEvent::KeyPress, [offer](QEvent* event) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without printable text (Enter, arrows, Backspace) are no input.
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
        return offer(text);
    });
    new EventTap(box, QEvent::InputMethod, [offer](QEvent* event) {
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        return !text.isEmpty() && offer(text);
    });
    Note(box, "TextInput", name);
}

void SettingsLayoutEvents::LostFocus(QWidget* element, SettingsLayoutHandlers& handlers, Plain handler,
                                     const char* name)
{
    new EventTap(element, QEvent::FocusOut, [&handlers, handler, element](QEvent*) {
        (handlers.*handler)(element);
        return false;
    });
    Note(element, "LostFocus", name);
}

void SettingsLayoutEvents::Closed(Controls::ToolPopup* popup, SettingsLayoutHandlers& handlers, Plain handler,
                                  const char* name)
{
    QObject::connect(popup, &Controls::ToolPopup::Closed, popup,
                     [&handlers, handler, popup] { (handlers.*handler)(popup); });
    Note(popup, "Closed", name);
}

void SettingsLayoutEvents::KeyDown(QWidget* element, SettingsLayoutHandlers& handlers, Key handler, const char* name)
{
    new EventTap(element, QEvent::KeyPress, [&handlers, handler, element](QEvent* event) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Handled only when the handler accepts it.
        key->ignore();
        (handlers.*handler)(element, key);
        return key->isAccepted();
    });
    Note(element, "KeyDown", name);
}

void SettingsLayoutEvents::GotFocus(QWidget* element, SettingsLayoutHandlers& handlers, Plain handler, const char* name)
{
    new EventTap(element, QEvent::FocusIn, [&handlers, handler, element](QEvent*) {
        (handlers.*handler)(element);
        return false;
    });
    Note(element, "GotFocus", name);
}

void SettingsLayoutEvents::PointerPressed(QWidget* element, SettingsLayoutHandlers& handlers, Pointer handler,
                                          const char* name)
{
    new EventTap(element, QEvent::MouseButtonPress, [&handlers, handler, element](QEvent* event) {
        auto* press = static_cast<QMouseEvent*>(event);
        press->ignore();
        (handlers.*handler)(element, press);
        return press->isAccepted();
    });
    Note(element, "PointerPressed", name);
}

} // namespace Ostrane::Windows
