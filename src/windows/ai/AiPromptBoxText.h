#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace Ostrane::Windows {

// The text of an AI prompt box, one line (QLineEdit) or wrapping
// (Controls::PlainTextPane), read and edited the same way: offsets in UTF-16
// code units, line breaks as LF. Other widgets read as empty and take no
// edit. UI thread.
class AiPromptBoxText
{
public:
    AiPromptBoxText() = delete;

    static QString Text(const QWidget* box);
    static int Caret(const QWidget* box);
    // Both ends of the selection, start <= end; the caret twice without one.
    static std::pair<int, int> Selection(const QWidget* box);
    // Replaces start .. end (clamped) with text as one edit, the caret after
    // it with no selection.
    static void Replace(QWidget* box, int start, int end, const QString& text);
    // Types text at the caret, over the selection.
    static void Insert(QWidget* box, const QString& text);
    // Runs edited after every change of the text while context lives.
    static QMetaObject::Connection OnEdited(QWidget* box, QObject* context, std::function<void()> edited);
};

} // namespace Ostrane::Windows
