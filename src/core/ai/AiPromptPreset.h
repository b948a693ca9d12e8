#pragma once

#include <QString>

namespace Ostrane::Core {

// One saved prompt of the AI features.
class AiPromptPreset
{
public:
    // A fresh preset: new 32-digit id, the name "新提示词", empty content.
    AiPromptPreset();

    QString Id;
    QString Name;
    QString Content;
    bool IsDefault = false;

    // The four fields; an absent id stays absent, other absent texts become empty.
    AiPromptPreset Clone() const;
};

} // namespace Ostrane::Core
