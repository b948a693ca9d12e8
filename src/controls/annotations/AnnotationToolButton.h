#pragma once

#include "controls/StyledButton.h"
#include "core/capture/annotations/AnnotationEnums.h"

#include <QString>

#include <memory>
#include <optional>

namespace Ostrane::Controls {

class StyledPath;

// The button of one annotation tool or tool-like command: it carries a tool
// key and shows the key's vector icon. The hosts mark the current tool with
// the class "active".
class AnnotationToolButton : public StyledButton
{
    Q_OBJECT

public:
    explicit AnnotationToolButton(QWidget* parent = nullptr);

    QString ToolKey() const { return m_toolKey; }
    // A different key replaces the content with its icon. Throws
    // std::invalid_argument for a key that has no icon.
    void SetToolKey(const QString& key);

    // The editor's tool number of a key (exact, case-sensitive), 0 for
    // commands and unknown keys.
    static int ModeOfToolKey(const std::optional<QString>& key);
    static std::optional<QString> ToolKeyOfShapeKind(Core::Capture::Annotations::AnnotationShapeKind kind);
    // The icon of a key, none for the empty key; throws std::invalid_argument
    // ("未知标注按钮：" and the key) for a missing or unknown key.
    static std::unique_ptr<StyledPath> CreateIcon(const std::optional<QString>& key);

private:
    QString m_toolKey;
};

} // namespace Ostrane::Controls
