#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Core::Scripting {

// The direct commands of a script, as the shell carries them out. Each call
// only starts its work and returns at once; the outcome is the pending step
// of IAsyncScriptEnv. An absent mode means the call named no option.
class IScriptEnv
{
public:
    virtual ~IScriptEnv() = default;

    virtual void ScreenShot(const std::optional<QString>& mode) = 0;
    virtual void DirectScreenShot(int x, int y, int width, int height, const std::optional<QString>& mode) = 0;
    virtual void PinFromClipboard() = 0;
    virtual void DestroyAllPin() = 0;
    virtual void ToggleAllStickers() = 0;
    virtual void RestoreLastSticker() = 0;
    virtual void ScreenRecord(const std::optional<QString>& mode) = 0;
    virtual void Translate(const std::optional<QString>& mode) = 0;
    virtual void Matting(const std::optional<QString>& mode) = 0;
};

} // namespace Ostrane::Core::Scripting
