#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace Ostrane::Controls {
class NotchedSlider;
}

namespace Ostrane::Windows {

// The small pieces every settings page is made of: a page panel, titled
// sections, and rows of a label with radios, a text box, a list or a slider.
// Every piece gets its objectName and its style classes ("class").
class SettingsLayoutBuilder
{
public:
    // (objectName, first text) of one radio.
    using RadioItem = std::pair<QString, QString>;

    explicit SettingsLayoutBuilder(QWidget* panel);

    // A page panel named name, hidden until the shell shows it unless
    // hidden is false (the shell settles the visible page before showing).
    static QWidget* Page(const QString& name, QWidget* parent, bool hidden = true);
    static void Name(QWidget* widget, const QString& name, const QStringList& classes = {});

    QWidget* Panel() const { return m_panel; }
    QVBoxLayout* Layout() const { return m_layout; }

    // A titled card; later rows go into it.
    QWidget* Section(const QString& title, const QString& name = {});
    // Later rows go into this named container (a tab's panel).
    QWidget* Group(const QString& name);
    // Radios of one row are one exclusive group (they share the row).
    QWidget* RadioRow(const QString& label, const QList<RadioItem>& radios, const QString& rowName = {});
    // The pair "...On" / "...Off" of a switch.
    QWidget* OnOffRow(const QString& label, const QString& stem);
    QLineEdit* TextBox(const QString& label, const QString& name, const QString& watermark = {});
    QComboBox* List(const QString& label, const QString& name);
    Controls::NotchedSlider* Slider(const QString& label, const QString& name, double minimum, double maximum,
                                    const QString& textName = {});
    QLabel* Text(const QString& name, const QString& text, const QStringList& classes = {});
    QPushButton* Button(const QString& name, const QString& text);
    QWidget* Container(const QString& name);
    // Later rows go into container until Leave gives back the previous target.
    QVBoxLayout* Enter(QWidget* container);
    void Leave(QVBoxLayout* previous) { m_current = previous; }

private:
    QVBoxLayout* Target() const;
    QWidget* Row(const QString& label);

    QWidget* m_panel;
    QVBoxLayout* m_root;
    QVBoxLayout* m_layout;
    QVBoxLayout* m_current = nullptr;
};

} // namespace Ostrane::Windows
